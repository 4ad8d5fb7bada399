#pragma once

#include "app/styles/TourScript.h"

#include <QObject>

namespace lumavert {

// The guided meetings tour as the meeting controller's neighbours see it. While it runs it
// drives the controller's demo recording (startDemo, updateDemoCall, endDemo).
class MeetingTour : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool running() const = 0;
    virtual void start(TourScript::Language language) = 0;
};

// Until the tour is built: it never runs.
class NoMeetingTour final : public MeetingTour
{
public:
    using MeetingTour::MeetingTour;
    bool running() const override { return false; }
    void start(TourScript::Language) override { }
};

} // namespace lumavert
