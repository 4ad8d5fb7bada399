#pragma once

#include "app/news/CallDetecting.h"
#include "app/news/MeetingCalendarWatching.h"
#include "app/news/MeetingCardShowing.h"
#include "app/news/MeetingControlling.h"

#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// The meeting subsystems as the pill's news reaches them. Until the meeting notes install
// theirs, stand-ins answer: nothing records, no call is seen, the calendar never reminds.
struct MeetingNewsServices
{
    std::shared_ptr<MeetingControlling> controller;
    std::shared_ptr<CallDetecting> detector;
    std::shared_ptr<MeetingCalendarWatching> calendar;
    std::shared_ptr<MeetingCardShowing> card;
    // The voice-message panel is on screen and shows this item.
    std::function<bool(const QUuid&)> voiceMessagePanelShows;
    // The meeting whose detail page is open in the meetings window.
    std::function<std::optional<QUuid>()> shownMeeting;
    // Lumavert is the active application.
    std::function<bool()> applicationActive;

    static MeetingNewsServices standIns();
    // The process's services; stand-ins until others are installed.
    static const MeetingNewsServices& current();
    // Empty members are filled with stand-ins.
    static void install(MeetingNewsServices services);
};

} // namespace lumavert
