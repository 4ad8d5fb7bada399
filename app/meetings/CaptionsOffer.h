#pragma once

#include "app/meetings/MeetingSpeakerWatcher.h"
#include "base/CancelToken.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace lumavert {

class Clock;
class MeetingCallWatch;
class MeetingCardShowing;

// The offer to turn on the call application's own captions, made once a recording: a while
// into the call, while no caption line shows, as the user's setting says (always, ask — at
// most a few times in all — or never); and the tip that tells how the switch went. Main thread.
class CaptionsOffer final : public QObject
{
    Q_OBJECT

public:
    using CaptionsResult = MeetingSpeakerWatcher::CaptionsResult;

    static constexpr double checkSeconds = 15;
    static constexpr int offers = 2;
    static constexpr const char* askedKey = "meetingCaptionsAsked";

    // `wanted` tells, when asked, whether the offer still has a place: a call records and
    // shows no caption line. `card` may be null: nothing is offered or told.
    CaptionsOffer(Clock& clock, std::shared_ptr<MeetingCardShowing> card,
        std::function<bool()> wanted, QObject* parent = nullptr);
    ~CaptionsOffer() override;

    // A new recording over this watch (null: no call window is read): not yet considered.
    void begin(MeetingCallWatch* watch);
    // The call's application is known: the check runs once, `checkSeconds` later.
    void consider(const QString& app);
    bool considered() const { return m_considered; }
    // The card's "turn on": the outcome is announced.
    void switchOn();
    void showResult(CaptionsResult result, bool announce, const QString& app);

private:
    void check(const QString& app);
    void answered(bool unavailable, const QString& app);

    Clock& m_clock;
    std::shared_ptr<MeetingCardShowing> m_card;
    std::function<bool()> m_wanted;
    QPointer<MeetingCallWatch> m_watch;
    bool m_considered = false;
    // The application named by the offer, and whether its switch-on is announced.
    QString m_app;
    bool m_announce = false;
    CancelToken m_lifetime;
};

} // namespace lumavert
