#include "app/pill/MeetingIsland.h"

#include "app/pill/RestingPill.h"
#include "core/foundation/NotificationCenter.h"

#include <cmath>

namespace lumavert {
namespace {

enum Later { opening, closing, confirmEnds };

} // namespace

MeetingIsland::MeetingIsland(Clock& clock, QDateTime since, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_since(std::move(since))
{
    tick(this, m_clock, m_ticking);
}

MeetingIsland::~MeetingIsland()
{
    m_ticking.cancel();
    cancel(m_openTask);
    cancel(m_closeTask);
    cancel(m_confirmTask);
}

QString MeetingIsland::timeText(double seconds)
{
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    if (whole < 3600)
        return QString::asprintf("%d:%02d", int(whole / 60), int(whole % 60));
    return QString::asprintf(
        "%d:%02d:%02d", int(whole / 3600), int(whole / 60 % 60), int(whole % 60));
}

QString MeetingIsland::elapsedText() const
{
    if (!m_since.isValid())
        return timeText(0);
    return timeText(double(m_since.msecsTo(m_clock.now())) / 1000);
}

QString MeetingIsland::stopTitle() const
{
    return confirmingStop() ? QStringLiteral("Stop now?") : title(PillAction::stopMeetingNotes);
}

QString MeetingIsland::accessibilityLabel() const
{
    return QStringLiteral("Taking meeting notes, ") + elapsedText();
}

void MeetingIsland::cancel(std::optional<CancelToken>& task)
{
    if (task)
        std::exchange(task, std::nullopt)->cancel();
}

QCoro::Task<> MeetingIsland::tick(QPointer<MeetingIsland> self, Clock& clock, CancelToken token)
{
    while (self && !token.isCancelled()) {
        // On the next whole second of the recording, so the counter never skips one.
        const qint64 ms = self->m_since.isValid() ? self->m_since.msecsTo(clock.now()) : 0;
        const qint64 wait = 1000 - ((ms % 1000) + 1000) % 1000;
        if (!co_await clock.sleep(std::chrono::milliseconds(wait), token) || !self)
            co_return;
        emit self->changed();
    }
}

void MeetingIsland::pointerEntered()
{
    cancel(m_closeTask);
    if (m_open)
        return;
    cancel(m_openTask);
    m_openTask = CancelToken();
    later(this, m_clock, openDelay, *m_openTask, opening);
}

void MeetingIsland::pointerExited()
{
    cancel(m_openTask);
    cancel(m_closeTask);
    m_closeTask = CancelToken();
    later(this, m_clock, closeDelay, *m_closeTask, closing);
}

void MeetingIsland::stopPressed()
{
    if (confirmingStop()) {
        cancel(m_confirmTask);
        emit changed();
        NotificationCenter::defaultCenter().post(
            RestingPill::actionNotification, rawValue(PillAction::stopMeetingNotes));
        return;
    }
    m_confirmTask = CancelToken();
    later(this, m_clock, confirmWindow, *m_confirmTask, confirmEnds);
    emit changed();
}

void MeetingIsland::notesPressed()
{
    NotificationCenter::defaultCenter().post(
        RestingPill::actionNotification, rawValue(PillAction::openMeetingNotes));
}

QCoro::Task<> MeetingIsland::later(QPointer<MeetingIsland> self, Clock& clock,
    std::chrono::milliseconds delay, CancelToken token, int what)
{
    co_await clock.sleep(delay, token);
    if (token.isCancelled() || !self)
        co_return;
    switch (what) {
    case opening:
        self->m_openTask.reset();
        self->m_open = true;
        break;
    case closing:
        self->m_closeTask.reset();
        self->m_open = false;
        // Leaving the island also drops a stop that was not confirmed.
        cancel(self->m_confirmTask);
        break;
    default:
        self->m_confirmTask.reset();
        break;
    }
    emit self->changed();
}

} // namespace lumavert
