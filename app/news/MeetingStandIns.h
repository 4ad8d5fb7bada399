#pragma once

#include "app/news/CallDetecting.h"
#include "app/news/MeetingCalendarWatching.h"
#include "app/news/MeetingCardShowing.h"
#include "app/news/MeetingControlling.h"

#include <QTimer>

namespace lumavert {

// Stand-ins for the meeting subsystems until they are built: they never record, see no call
// and never remind. The card keeps its content and its rules without drawing anything.
class StandInMeetingController final : public MeetingControlling
{
public:
    Phase phase() const override { return {}; }
    bool demoRunning() const override { return false; }
    std::optional<MeetingSummary> loadMeeting(const QUuid&) override { return std::nullopt; }
};

class StandInCallDetector final : public CallDetecting
{
public:
    bool callActive() const override { return false; }
    std::optional<CallSignal::Call> suggestion() const override { return std::nullopt; }
    void clearSuggestion() override { }
    void setInterval(double seconds) override { m_interval = seconds; }
    double interval() const { return m_interval; }

private:
    double m_interval = 0;
};

class StandInMeetingCalendar final : public MeetingCalendarWatching
{
public:
    void startWatching() override { }
};

class StandInMeetingCard final : public MeetingCardShowing
{
public:
    StandInMeetingCard();

    std::optional<Content> content() const override { return m_content; }
    void show(const Content& content, std::optional<double> hideAfterSeconds) override;
    void hide() override;

    // Part of the card's rules: what a visible card keeps out.
    static bool keeps(const std::optional<Content>& shown, Content::Kind incoming);

private:
    std::optional<Content> m_content;
    QTimer m_hideTimer;
};

} // namespace lumavert
