#pragma once

#include "app/meetings/SpeakerNamesCard.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace lumavert {

// What the Meetings page asks of the meeting controller; the shell hands it the controller.
class MeetingPageActions : public SpeakerRenaming
{
public:
    virtual void renameMeeting(const QUuid& meeting, const QString& title) = 0;
    virtual void editTranscriptLine(const QUuid& meeting, qsizetype index, const QString& text) = 0;
    virtual void deleteMeeting(const QUuid& meeting) = 0;
    // None: the meeting's own notes language; empty: the language most of it was held in.
    virtual void rewriteNotes(const QUuid& meeting, const std::optional<QString>& language) = 0;
    virtual void processMeeting(const QUuid& meeting) = 0;
    virtual void startRecording() = 0;
    virtual void stopRecording() = 0;
};

// Brings meetings in from other tools. The import queue is not built yet: the shell's stand-in
// says so.
class MeetingImportStarter
{
public:
    virtual ~MeetingImportStarter() = default;
    virtual void importGranola() = 0;
    virtual void importTranscripts() = 0;
    // Files on this computer, dropped on the page or handed over otherwise.
    virtual void openFiles(const QStringList& paths) = 0;
};

} // namespace lumavert
