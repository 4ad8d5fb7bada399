#include "app/news/MeetingNews.h"

#include "base/DiskSpace.h"
#include "base/HandOver.h"
#include "core/foundation/SettingsStore.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace lumavert {
namespace {

using Kind = MeetingCardShowing::Content::Kind;

template<class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
template<class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

bool dictationFree(const DictationState& state)
{
    switch (state.kind()) {
    case DictationState::Kind::idle:
    case DictationState::Kind::done:
    case DictationState::Kind::failed:
    case DictationState::Kind::cancelled:
        return true;
    default:
        return false;
    }
}

} // namespace

MeetingNews::MeetingNews(NewsHost host, MeetingNewsServices services, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_services(std::move(services))
    , m_clock(clock)
{
}

MeetingNews::~MeetingNews()
{
    m_lifetime.cancel();
}

void MeetingNews::wireMeetings()
{
    if (std::exchange(m_wired, true))
        return;
    connect(m_services.controller.get(), &MeetingControlling::happened, this,
        &MeetingNews::handleMeetingEvent);
    connect(m_services.calendar.get(), &MeetingCalendarWatching::reminded, this,
        &MeetingNews::showUpcomingMeeting);
    m_services.calendar->startWatching();

    // Only later changes count; each is handled on a later turn of the main loop.
    connect(m_services.controller.get(), &MeetingControlling::phaseChanged, this,
        [this] { postTo(this, [this] { emit pillRestRequested(); }); });
    connect(m_services.detector.get(), &CallDetecting::suggestionChanged, this, [this] {
        postTo(
            this, [this, call = m_services.detector->suggestion()] { showCallSuggestion(call); });
    });
    m_services.detector->setInterval(2);
}

double MeetingNews::upcomingSeconds(const QDateTime& now, const QDateTime& start)
{
    return std::max(60.0, double(now.msecsTo(start)) / 1000 + 300);
}

void MeetingNews::showUpcomingMeeting(const CalendarMatch::Event& event)
{
    const auto shown = MeetingCardShowing::Content::upcoming(event.title);
    m_services.card->show(shown, std::nullopt);
    const double delay = upcomingSeconds(m_clock.now(), event.start);
    [](QPointer<MeetingNews> self, Clock& clock, CancelToken lifetime, double seconds,
        MeetingCardShowing::Content card) -> QCoro::Task<void> {
        const bool slept
            = co_await clock.sleep(std::chrono::milliseconds(qint64(seconds * 1000)), lifetime);
        if (!slept || !self)
            co_return;
        // Only this event's card goes: a later event's reminder keeps its own time.
        if (self->m_services.card->content() == card)
            self->m_services.card->hide();
    }(QPointer(this), m_clock, m_lifetime, delay, shown);
}

void MeetingNews::showCallSuggestion(const std::optional<CallSignal::Call>& call)
{
    if (call)
        m_services.card->show(MeetingCardShowing::Content::suggestion(call->name), std::nullopt);
    else
        hideCard(Kind::suggestion);
}

void MeetingNews::hideCard(MeetingCardShowing::Content::Kind kind)
{
    if (m_services.card->shows(kind))
        m_services.card->hide();
}

void MeetingNews::notice(const QString& text, std::optional<PillAction> action, double seconds)
{
    emit pillRequested(DictationPill::State::notice, text, action);
    emit dismissRequested(seconds);
}

void MeetingNews::handleMeetingEvent(const MeetingControlling::Event& event)
{
    using Event = MeetingControlling::Event;
    std::visit(
        Overloaded {
            [this](const Event::StartFailed& failed) {
                notice(failed.message, PillAction::openMeetings, 7);
            },
            [this](const Event::NotesReady& ready) { notesReady(ready.meeting); },
            [this](const Event::NotesFailed& failed) {
                if (failed.diskFull)
                    notice(failed.message, PillAction::openMeetings, 10);
                else
                    notesFailed(failed.meeting, failed.message);
            },
            [this](const Event::Warning& warning) {
                if (warning.warning)
                    m_services.card->show(
                        MeetingCardShowing::Content::warningCard(*warning.warning), std::nullopt);
                else
                    hideCard(Kind::warning);
                // The card may be dismissed or hidden behind the notepad; this one must be seen.
                if (warning.warning == RecordingHealth::Warning::diskFull)
                    notice(DiskSpace::noRoomTo(QStringLiteral("keep recording this meeting")),
                        PillAction::openMeetings, 10);
            },
            [this](const Event::CallEndedCountdown& countdown) {
                if (countdown.until)
                    m_services.card->show(
                        MeetingCardShowing::Content::ending(*countdown.until), std::nullopt);
                else
                    hideCard(Kind::ending);
            },
            [this](const Event::GeminiLimit& limit) { geminiLimit(limit.message); },
            [this](const Event::Started&) { started(); },
            [this](const Event::SuggestStop&) {
                notice(QStringLiteral("Meeting over? Stop meeting notes"),
                    PillAction::stopMeetingNotes, 12);
            },
            [this](const Event::StoppedAfterCall&) {
                notice(QStringLiteral("The call ended, so meeting notes stopped"), std::nullopt, 5);
            },
        },
        event.value);
}

void MeetingNews::geminiLimit(const QString& message)
{
    const DictationState state
        = m_host.coordinatorState ? m_host.coordinatorState() : DictationState();
    if (dictationFree(state)) {
        notice(message, std::nullopt, 8);
        return;
    }
    emit noticeHeld(message, 8);
}

void MeetingNews::notesReady(const QUuid& meeting)
{
    using MeetingKind = MeetingSummary::Kind;
    const auto stored = m_services.controller->loadMeeting(meeting);
    const auto kind = stored ? stored->kind() : std::nullopt;
    const auto setLast = [this, &meeting] { emit transcribedShown(meeting); };
    const auto play = [this](EarconPlayer::Earcon earcon) { emit earconRequested(earcon); };

    if (kind == MeetingKind::voiceMessage) {
        // The panel shows the result itself.
        if (m_services.voiceMessagePanelShows(meeting))
            return;
        setLast();
        notice(QStringLiteral("Voice message transcribed"), PillAction::openTranscribe, 7);
        return;
    }
    if (kind == MeetingKind::recording || kind == MeetingKind::transcript) {
        setLast();
        play(EarconPlayer::Earcon::ready);
        if (m_services.shownMeeting() == meeting && m_services.applicationActive())
            return;
        notice(
            QStringLiteral("Notes ready: ") + stored->defaultTitle, PillAction::openTranscribe, 8);
        return;
    }
    if (stored && stored->heardNothing) {
        // No notes were written: nothing to celebrate, and the user should know why.
        notice(QStringLiteral("No speech was heard in the meeting, so it has no notes"),
            PillAction::openMeetings, 8);
        return;
    }
    play(EarconPlayer::Earcon::success);
    notice(QStringLiteral("Meeting notes ready"), PillAction::openMeetings, 8);
}

void MeetingNews::notesFailed(const QUuid& meeting, const QString& message)
{
    // The pill says what the user can do; the failure's own words are not shown.
    (void)message;
    const auto stored = m_services.controller->loadMeeting(meeting);
    const auto kind = stored ? stored->kind() : std::nullopt;
    if (kind == MeetingSummary::Kind::voiceMessage && m_services.voiceMessagePanelShows(meeting))
        return;
    if (kind && *kind != MeetingSummary::Kind::meeting) {
        emit transcribedShown(meeting);
        const QString source = stored->sourceName.value_or(QStringLiteral("the file"));
        notice(QStringLiteral("Couldn't finish ") + source
                + QStringLiteral(" — open it in Transcribe to try again"),
            PillAction::openTranscribe, 8);
        return;
    }
    notice(QStringLiteral("Couldn't write the meeting notes — the recording is saved"),
        PillAction::openMeetings, 8);
}

void MeetingNews::started()
{
    m_services.detector->clearSuggestion();
    hideCard(Kind::suggestion);
    hideCard(Kind::upcoming);
    if (SettingsStore().meetingOpensNotepad() && !m_services.controller->demoRunning())
        emit notesPanelRequested();
    m_services.card->show(MeetingCardShowing::Content::notesOn(), 8);
}

} // namespace lumavert
