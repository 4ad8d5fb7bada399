#include "app/styles/SidebarChecklist.h"

#include "app/styles/IntroKind.h"
#include "app/ui/TalkKeyState.h"
#include "core/foundation/MainSection.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "platform/Clock.h"
#include "platform/SystemSettingsPanes.h"

#include <QPointer>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

namespace lumavert {
namespace {

using Item = FeatureChecklist::Item;

// Waits, then posts the start-try, unless the checklist went or a newer try replaced this one.
QCoro::Task<> postStartTryLater(
    QPointer<SidebarChecklist> checklist, Clock& clock, CancelToken token, QString tryId)
{
    const bool elapsed
        = co_await clock.sleep(std::chrono::milliseconds(SidebarChecklist::startTryDelayMs), token);
    if (!elapsed || token.isCancelled() || !checklist)
        co_return;
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(IntroKinds::startTryNotification), tryId);
}

} // namespace

SidebarChecklist::SidebarChecklist(QObject* parent)
    : SidebarChecklist(Services {}, parent)
{
}

SidebarChecklist::SidebarChecklist(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    m_observer = NotificationCenter::defaultCenter().observe(
        FeatureChecklist::changedNotification, [this](const QVariant&) { emit changed(); }, this);
    connect(&TalkKeyState::shared(), &TalkKeyState::changed, this, &SidebarChecklist::changed);
    // No Linux desktop asks for screen access, so the item is done as soon as the list shows.
    if (screenAllowed())
        FeatureChecklist().markDone(Item::screen);
}

SidebarChecklist::~SidebarChecklist()
{
    m_pending.cancel();
    NotificationCenter::defaultCenter().remove(m_observer);
}

std::optional<QString> SidebarChecklist::section(Item item)
{
    switch (item) {
    case Item::dictate:
    case Item::agent:
        return QStringLiteral("dictation");
    case Item::style:
        return QStringLiteral("style");
    case Item::writingTools:
        return QStringLiteral("writingTools");
    case Item::meeting:
        return QStringLiteral("meetings");
    case Item::screen:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> SidebarChecklist::tryId(Item item)
{
    switch (item) {
    case Item::dictate:
        return QStringLiteral("dictation");
    case Item::style:
        return QStringLiteral("style");
    case Item::writingTools:
        return QStringLiteral("writingTools");
    case Item::agent:
        return QStringLiteral("agent");
    case Item::meeting:
        return QStringLiteral("meetings");
    case Item::screen:
        return std::nullopt;
    }
    return std::nullopt;
}

QVariantList SidebarChecklist::items() const
{
    const FeatureChecklist checklist;
    const TalkKeyWords words = TalkKeyState::shared().words(SettingsStore().hotkeyKey());
    QVariantList list;
    for (Item item : FeatureChecklist::allItems)
        list.append(QVariantMap {
            { QStringLiteral("raw"), FeatureChecklist::rawValue(item) },
            { QStringLiteral("title"), FeatureChecklist::title(item) },
            { QStringLiteral("detail"), FeatureChecklist::detail(item, words) },
            { QStringLiteral("done"), checklist.isDone(item) },
        });
    return list;
}

int SidebarChecklist::doneCount() const
{
    return FeatureChecklist().doneCount();
}

bool SidebarChecklist::shown() const
{
    return FeatureChecklist().isVisible();
}

void SidebarChecklist::tryItem(const QString& raw)
{
    if (const auto item = FeatureChecklist::itemFromRaw(raw))
        tryItem(*item);
}

void SidebarChecklist::tryItem(Item item)
{
    if (item == Item::screen) {
        if (screenAllowed()) {
            FeatureChecklist().markDone(Item::screen);
            return;
        }
        SystemSettingsPanes::current()->open(SystemSettingsPanes::Pane::screenCapture);
        return;
    }
    const auto name = section(item);
    const auto id = tryId(item);
    if (!name || !id)
        return;
    // Only the latest start counts: a quick second click must not start two tries.
    m_pending.cancel();
    m_pending = CancelToken();
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(MainSections::openSectionName), *name);
    postStartTryLater(QPointer(this), clock(), m_pending, *id);
}

bool SidebarChecklist::screenAllowed() const
{
    return !m_services.screenRecordingAllowed || m_services.screenRecordingAllowed();
}

void SidebarChecklist::hide()
{
    FeatureChecklist().hide();
    emit changed();
}

Clock& SidebarChecklist::clock() const
{
    return m_services.clock ? *m_services.clock : Clock::system();
}

} // namespace lumavert
