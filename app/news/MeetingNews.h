#pragma once

#include "app/news/MeetingNewsServices.h"
#include "app/news/NewsHost.h"
#include "app/pill/DictationPill.h"
#include "app/pill/EarconPlayer.h"
#include "app/pill/PillAction.h"
#include "base/CancelToken.h"
#include "platform/Clock.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace lumavert {

// Meeting news in the dictation pill: every meeting event becomes a notice, a sound or a card,
// calendar reminders and call offers become cards. Main thread.
class MeetingNews final : public QObject
{
    Q_OBJECT
public:
    MeetingNews(
        NewsHost host, MeetingNewsServices services, Clock& clock, QObject* parent = nullptr);
    ~MeetingNews() override;

    // Once: events, reminders, the two subscriptions, then the detector's polling.
    void wireMeetings();
    void handleMeetingEvent(const MeetingControlling::Event& event);
    void showUpcomingMeeting(const CalendarMatch::Event& event);
    void showCallSuggestion(const std::optional<CallSignal::Call>& call);

    // How long an upcoming card stays: until five minutes after the start, at least a minute.
    static double upcomingSeconds(const QDateTime& now, const QDateTime& start);

    const MeetingNewsServices& services() const { return m_services; }

signals:
    // To the dictation controller's pill: a notice and how long it stays.
    void pillRequested(
        DictationPill::State state, const QString& text, std::optional<PillAction> action);
    void dismissRequested(double seconds);
    // A notice held until the running dictation has ended, replacing one held before.
    void noticeHeld(const QString& text, double seconds);
    void earconRequested(EarconPlayer::Earcon earcon);
    // The voice message or file item a notice tells of, for the pill's "open in Transcribe".
    void transcribedShown(const QUuid& item);
    // The notepad panel, in front: a meeting started with the setting to open it.
    void notesPanelRequested();
    // The meeting's phase changed: the pill goes back to what the dictation shows.
    void pillRestRequested();

private:
    void notice(const QString& text, std::optional<PillAction> action, double seconds);
    void notesReady(const QUuid& meeting);
    void notesFailed(const QUuid& meeting, const QString& message);
    void started();
    void geminiLimit(const QString& message);
    void hideCard(MeetingCardShowing::Content::Kind kind);

    NewsHost m_host;
    MeetingNewsServices m_services;
    Clock& m_clock;
    // Ends the waits still pending when this goes.
    CancelToken m_lifetime;
    bool m_wired = false;
};

} // namespace lumavert
