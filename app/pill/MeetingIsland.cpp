#include "app/pill/MeetingIsland.h"

#include "app/pill/RestingPill.h"
#include "app/pill/SuggestionPill.h"
#include "app/pill/TextDirection.h"
#include "app/ui/Motion.h"
#include "core/foundation/NotificationCenter.h"
#include "core/meetings/NotepadTranscript.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lumavert {
namespace {

enum Later { opening, closing, confirmEnds };

} // namespace

const QString MeetingIsland::openNotification = QStringLiteral("meetingIslandOpen");

MeetingIsland::MeetingIsland(
    Clock& clock, QDateTime since, MeetingIslandSource* source, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_since(std::move(since))
{
    setSource(source);
    NotificationCenter::defaultCenter().observe(
        openNotification,
        [this](const QVariant& object) {
            // Anything but a Boolean collapses.
            const bool open = object.metaType() == QMetaType::fromType<bool>() && object.toBool();
            setOpen(open);
            if (!open && m_confirmStop) {
                m_confirmStop = false;
                emit changed();
            }
        },
        this);
    tick(this, m_clock, m_lifetime);
}

MeetingIsland::~MeetingIsland()
{
    m_lifetime.cancel();
    cancel(m_openTask);
    cancel(m_closeTask);
}

double MeetingIsland::barHeight(int index, double level)
{
    static constexpr std::array<double, 4> weights { 0.55, 1.0, 0.75, 0.45 };
    if (index < 0 || index >= int(weights.size()))
        return 0;
    const double scaled = std::isfinite(level) ? std::clamp(1.6 * level, 0.0, 1.0) : 0.0;
    return 3 + 11 * weights[std::size_t(index)] * scaled;
}

void MeetingIsland::setSource(MeetingIslandSource* source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &MeetingIslandSource::levelsChanged, this, &MeetingIsland::levelChanged);
        connect(source, &MeetingIslandSource::linesChanged, this, &MeetingIsland::linesChanged);
    }
    emit levelChanged();
    emit linesChanged();
}

double MeetingIsland::elapsedSeconds() const
{
    if (!m_since.isValid())
        return 0;
    return double(m_since.msecsTo(m_clock.now())) / 1000;
}

QString MeetingIsland::clockText() const
{
    return SuggestionPill::clockText(elapsedSeconds());
}

QString MeetingIsland::stopTitle() const
{
    return m_confirmStop ? QStringLiteral("Stop notes?") : QStringLiteral("Stop");
}

QString MeetingIsland::stopLabel() const
{
    return m_confirmStop ? QStringLiteral("Click again to stop meeting notes")
                         : QStringLiteral("Stop meeting notes");
}

QString MeetingIsland::title() const
{
    const auto live = m_source ? m_source->live() : std::nullopt;
    if (!live || live->speaking.isEmpty())
        return QStringLiteral("Notes");
    return live->speaking.mid(0, 2).join(QStringLiteral(", "));
}

QString MeetingIsland::subtitle() const
{
    const auto live = m_source ? m_source->live() : std::nullopt;
    if (live && live->line && elapsedSeconds() - live->line->updated < captionFreshSeconds)
        return live->line->speaker + QStringLiteral(": ") + live->line->text;
    if (const auto last = m_source ? m_source->lastTranscriptLine() : std::nullopt)
        return last->speaker + QStringLiteral(": ") + last->text;
    // The notepad's own words while it waits, so the two never disagree.
    const QString waiting = NotepadTranscript::waitingText(
        live && live->line, true, m_source && m_source->liveTranscriptPaused());
    if (live)
        return QStringLiteral("Notes on your ") + live->app + QStringLiteral(" call. ") + waiting;
    return QStringLiteral("Notes on. ") + waiting;
}

bool MeetingIsland::subtitleRightToLeft() const
{
    return TextDirection::firstLetterIsRightToLeft(subtitle());
}

QVariantList MeetingIsland::barHeights() const
{
    const double level
        = m_source ? double(std::max(m_source->micLevel(), m_source->systemLevel())) : 0.0;
    QVariantList heights;
    for (int i = 0; i < 4; ++i)
        heights << barHeight(i, level);
    return heights;
}

QVariantMap MeetingIsland::openCurve()
{
    return Motion::spring(0.36, 0.84);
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
        emit self->clockChanged();
        // A caption line goes stale with time alone.
        emit self->linesChanged();
    }
}

void MeetingIsland::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    emit changed();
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

void MeetingIsland::clicked()
{
    // Once open, clicks belong to the buttons.
    setOpen(true);
}

void MeetingIsland::stopPressed()
{
    if (m_confirmStop) {
        NotificationCenter::defaultCenter().post(
            RestingPill::actionNotification, rawValue(PillAction::stopMeetingNotes));
        return;
    }
    m_confirmStop = true;
    // Each first press has its own reset; an earlier one still pending is left to run.
    later(this, m_clock, confirmWindow, m_lifetime, confirmEnds);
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
        // Collapsing also drops a stop that was not confirmed.
        self->m_confirmStop = false;
        break;
    default:
        self->m_confirmStop = false;
        break;
    }
    emit self->changed();
}

} // namespace lumavert
