#include "app/meetings/MeetingSetupCard.h"

#include "app/ui/KeyedListModel.h"
#include "base/HandOver.h"
#include "platform/AccessibilitySwitch.h"
#include "platform/UserDefaults.h"

#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

namespace lumavert {
namespace {

const QString namesId = QStringLiteral("names");
const QString callId = QStringLiteral("call");

bool isRealFinishedCall(const Meeting& meeting)
{
    return meeting.kind() == Meeting::Kind::meeting && !meeting.isDemo.value_or(false)
        && meeting.status.value == Meeting::Status::Case::ready;
}

} // namespace

MeetingSetupCard::MeetingSetupCard(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_items(new KeyedListModel({ "title", "detail", "done", "action" }, this))
{
    if (m_services.defaults) {
        const auto hidden = m_services.defaults->object(hiddenKey);
        m_hidden = hidden && hidden->toBool();
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    refresh();
            });
    apply();
    // Once the event loop runs, so that whoever made the card hears the answer.
    postTo(this, [this] { readTrust(); });
}

QObject* MeetingSetupCard::items() const
{
    return m_items;
}

bool MeetingSetupCard::shown() const
{
    return !m_hidden && !(m_trusted && m_realCall);
}

QString MeetingSetupCard::progressText() const
{
    const int done = int(m_trusted) + int(m_realCall);
    return QStringLiteral("%1 of %2").arg(done).arg(2);
}

void MeetingSetupCard::setMeetings(const std::vector<Meeting>& meetings)
{
    const bool realCall = std::any_of(meetings.begin(), meetings.end(), isRealFinishedCall);
    if (realCall == m_realCall)
        return;
    m_realCall = realCall;
    apply();
}

void MeetingSetupCard::apply()
{
    m_items->apply({
        { namesId,
            { QStringLiteral("Turn on accessibility"),
                QStringLiteral("So Lumavert can read names from Meet, Zoom and Teams."), m_trusted,
                QStringLiteral("Turn on") } },
        { callId,
            { QStringLiteral("Take notes on a real call"),
                QStringLiteral("Lumavert offers when a call starts."), m_realCall, QString() } },
    });
    emit changed();
}

void MeetingSetupCard::readTrust()
{
    const std::shared_ptr<AccessibilitySwitch> accessibility = m_services.accessibility;
    if (!accessibility) {
        emit trustRead();
        return;
    }
    QPointer<MeetingSetupCard> self(this);
    // The switch lives on the session bus; a slow bus must not stall the page.
    runInPool([accessibility] {
        return accessibility->isEnabled().value_or(false);
    }).then(this, [self](bool enabled) {
        if (!self)
            return;
        if (enabled != self->m_trusted) {
            self->m_trusted = enabled;
            self->apply();
        }
        emit self->trustRead();
    });
}

void MeetingSetupCard::run(const QString& id)
{
    if (id != namesId || m_trusted || !m_services.accessibility)
        return;
    const std::shared_ptr<AccessibilitySwitch> accessibility = m_services.accessibility;
    QPointer<MeetingSetupCard> self(this);
    runInPool([accessibility] { return accessibility->setEnabled(true); }).then(this, [self](bool) {
        if (self)
            self->readTrust();
    });
}

void MeetingSetupCard::hide()
{
    if (m_services.defaults)
        m_services.defaults->set(hiddenKey, true);
    if (m_hidden)
        return;
    m_hidden = true;
    emit changed();
}

void MeetingSetupCard::refresh()
{
    // A hidden or finished card does not listen.
    if (shown())
        readTrust();
}

} // namespace lumavert
