#pragma once

#include "app/meetings/MeetingPageActions.h"
#include "app/meetings/TourParts.h"

#include <QPointer>

namespace lumavert {

class MeetingController;
class MeetingsPageModel;

// The meeting controller as the Meetings page's actions.
class ControllerPageActions final : public MeetingPageActions
{
public:
    explicit ControllerPageActions(MeetingController& controller);

    void renameSpeaker(const QUuid& meeting, const QString& label, const QString& name) override;
    void renameMeeting(const QUuid& meeting, const QString& title) override;
    void editTranscriptLine(const QUuid& meeting, qsizetype index, const QString& text) override;
    void deleteMeeting(const QUuid& meeting) override;
    void rewriteNotes(const QUuid& meeting, const std::optional<QString>& language) override;
    void processMeeting(const QUuid& meeting) override;
    void startRecording() override;
    void stopRecording() override;

private:
    MeetingController& m_controller;
};

// The meeting controller's demo recording, as the guided tour drives it; the controller may go
// first at quit.
class ControllerTourRecorder final : public TourRecorder
{
public:
    explicit ControllerTourRecorder(MeetingController& controller);

    bool recordingMeeting() const override;
    bool demoRunning() const override;
    void startDemo(const TourScript& script) override;
    void updateDemoCall(const std::optional<CaptionMerger::Line>& line,
        const std::vector<CaptionMerger::Line>& captions, float level) override;
    void stop() override;
    void endDemo() override;
    bool demoMeetingReady() const override;

private:
    QPointer<MeetingController> m_controller;
};

namespace MeetingPageBridge {

// Keeps the page in step with the controller's published state (recording, levels, the last
// error, the busy sets, requests to open a meeting), now and on every change.
void follow(MeetingsPageModel& page, MeetingController& controller);

} // namespace MeetingPageBridge
} // namespace lumavert
