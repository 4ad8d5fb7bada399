#pragma once

#include "app/styles/TourAnchors.h"
#include "app/styles/TourScript.h"
#include "core/meetings/CaptionMerger.h"

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace lumavert {

// The windows and live-meeting views the guided tour shows, as the composition root gives them.
class TourStage
{
public:
    virtual ~TourStage() = default;

    // The dimming stage over the screen; only where a compositor can blend it.
    virtual void showStage() = 0;
    virtual void hideStage() = 0;
    // The pretend call window; its frame while it shows.
    virtual void showCall() = 0;
    virtual void hideCall() = 0;
    virtual std::optional<QRectF> callFrame() const = 0;
    // The pulsing ring around a frame; none takes it away.
    virtual void placeRing(const std::optional<QRectF>& frame) = 0;
    // A view's rectangle on screen and its window's frame, while it can be seen.
    virtual std::optional<QRectF> anchorRect(TourAnchor anchor) const = 0;
    virtual std::optional<QRectF> anchorWindow(TourAnchor anchor) const = 0;
    // The take-notes card in its demo form, which does not hide by itself.
    virtual void showDemoCard(const QString& speaker) = 0;
    // Only a demo card goes; any other card stays.
    virtual void hideDemoCard() = 0;
    virtual void showNotepad() = 0;
    virtual void hideNotepad() = 0;
};

// The narration and the demo colleague's voice.
class TourSounds
{
public:
    virtual ~TourSounds() = default;

    // False when the clip is missing or cannot be played.
    virtual bool playNarration(TourScript::Language language, int index) = 0;
    virtual bool narrating() const = 0;
    virtual void stopNarration() = 0;
    // False when the call audio is missing or cannot be played.
    virtual bool startColleague(const TourScript& script) = 0;
    virtual bool colleaguePlaying() const = 0;
    // Seconds into the call audio.
    virtual double colleagueTime() const = 0;
    // The average power of what plays now, in decibels.
    virtual float colleaguePower() const = 0;
    virtual void fadeColleague(float volume, double seconds) = 0;
    virtual void stopColleague() = 0;
};

// The meeting controller's demo recording, as the tour drives it.
class TourRecorder
{
public:
    virtual ~TourRecorder() = default;

    // A real meeting records (a demo does not count).
    virtual bool recordingMeeting() const = 0;
    virtual bool demoRunning() const = 0;
    virtual void startDemo(const TourScript& script) = 0;
    virtual void updateDemoCall(const std::optional<CaptionMerger::Line>& line,
        const std::vector<CaptionMerger::Line>& captions, float level)
        = 0;
    // With a demo running this finishes the demo meeting.
    virtual void stop() = 0;
    // Ends a demo that still runs and deletes every demo meeting.
    virtual void endDemo() = 0;
    // The newest demo meeting has its notes.
    virtual bool demoMeetingReady() const = 0;
};

} // namespace lumavert
