#pragma once

#include "app/meetings/MeetingPageActions.h"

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

namespace MeetingPageBridge {

// Keeps the page in step with the controller's published state (recording, levels, the last
// error, the busy sets, requests to open a meeting), now and on every change.
void follow(MeetingsPageModel& page, MeetingController& controller);

} // namespace MeetingPageBridge
} // namespace lumavert
