#pragma once

#include "app/meetings/MeetingPageActions.h"
#include "core/meetings/MeetingStore.h"

#include <memory>

namespace lumavert {

// The page's edits applied to the store directly, until the meeting controller takes them:
// renames and line edits as the controller makes them; recording and notes writing are not
// here yet and say so in the log.
class StoreMeetingActions final : public MeetingPageActions
{
public:
    explicit StoreMeetingActions(std::shared_ptr<MeetingStore> store);

    void renameSpeaker(const QUuid& meeting, const QString& label, const QString& name) override;
    void renameMeeting(const QUuid& meeting, const QString& title) override;
    void editTranscriptLine(const QUuid& meeting, qsizetype index, const QString& text) override;
    void deleteMeeting(const QUuid& meeting) override;
    void rewriteNotes(const QUuid& meeting, const std::optional<QString>& language) override;
    void processMeeting(const QUuid& meeting) override;
    void startRecording() override;
    void stopRecording() override;

private:
    std::shared_ptr<MeetingStore> m_store;
};

// Importing from other tools waits for the import queue: the choice is logged.
class NoMeetingImport final : public MeetingImportStarter
{
public:
    void importGranola() override;
    void importTranscripts() override;
};

} // namespace lumavert
