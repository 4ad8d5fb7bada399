#include "app/news/MeetingNewsServices.h"

#include "app/news/MeetingStandIns.h"

#include <QGuiApplication>

namespace lumavert {
namespace {

MeetingNewsServices& installed()
{
    // Deliberately never destroyed: the stand-in card's timer must not outlive Qt at exit.
    static auto* services = new MeetingNewsServices(MeetingNewsServices::standIns());
    return *services;
}

} // namespace

MeetingNewsServices MeetingNewsServices::standIns()
{
    MeetingNewsServices services;
    services.controller = std::make_shared<StandInMeetingController>();
    services.detector = std::make_shared<StandInCallDetector>();
    services.calendar = std::make_shared<StandInMeetingCalendar>();
    services.card = std::make_shared<StandInMeetingCard>();
    services.voiceMessagePanelShows = [](const QUuid&) { return false; };
    services.shownMeeting = [] { return std::optional<QUuid>(); };
    services.applicationActive
        = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    return services;
}

const MeetingNewsServices& MeetingNewsServices::current()
{
    return installed();
}

void MeetingNewsServices::install(MeetingNewsServices services)
{
    const MeetingNewsServices fallback = standIns();
    if (!services.controller)
        services.controller = fallback.controller;
    if (!services.detector)
        services.detector = fallback.detector;
    if (!services.calendar)
        services.calendar = fallback.calendar;
    if (!services.card)
        services.card = fallback.card;
    if (!services.voiceMessagePanelShows)
        services.voiceMessagePanelShows = fallback.voiceMessagePanelShows;
    if (!services.shownMeeting)
        services.shownMeeting = fallback.shownMeeting;
    if (!services.applicationActive)
        services.applicationActive = fallback.applicationActive;
    installed() = std::move(services);
}

} // namespace lumavert
