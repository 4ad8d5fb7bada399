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
    // The demo card's "Take notes": the demo recording starts at once.
    virtual void takeNotesPressed() = 0;
    // Ends the tour at once; `completed` only when the flow reached its end.
    virtual void finish(bool completed) = 0;
};

} // namespace lumavert
