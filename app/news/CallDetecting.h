#pragma once

#include "app/news/MeetingValues.h"

#include <QObject>

#include <optional>

namespace lumavert {

// What the pill's news needs of the call detector.
class CallDetecting : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool callActive() const = 0;
    // The call offered for notes.
    virtual std::optional<CallSignal::Call> suggestion() const = 0;
    virtual void clearSuggestion() = 0;
    // Polls every `seconds`; the detector starts without polling.
    virtual void setInterval(double seconds) = 0;

signals:
    void suggestionChanged();
};

} // namespace lumavert
