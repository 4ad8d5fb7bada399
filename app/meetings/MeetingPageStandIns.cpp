#include "app/meetings/MeetingPageStandIns.h"

#include "core/base/Log.h"
#include "core/meetings/MeetingText.h"

namespace lumavert {

StoreMeetingActions::StoreMeetingActions(std::shared_ptr<MeetingStore> store)
    : m_store(std::move(store))
{
}

void StoreMeetingActions::renameSpeaker(
    const QUuid& meeting, const QString& label, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    m_store->update(meeting, [&](Meeting& stored) {
        if (auto renamed = MeetingText::renameSpeaker(stored, label, trimmed))
            stored = *renamed;
    });
}

void StoreMeetingActions::renameMeeting(const QUuid& meeting, const QString& title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return;
    m_store->update(meeting, [&](Meeting& stored) {
        stored.title = trimmed;
        stored.titleIsUser = true;
    });
}

void StoreMeetingActions::editTranscriptLine(
    const QUuid& meeting, qsizetype index, const QString& text)
{
    m_store->update(meeting,
        [&](Meeting& stored) { stored = MeetingText::editLine(std::move(stored), index, text); });
}

void StoreMeetingActions::deleteMeeting(const QUuid& meeting)
{
    m_store->remove(meeting);
}

void StoreMeetingActions::rewriteNotes(const QUuid&, const std::optional<QString>&)
{
    qCInfo(Log::ui()) << "meetings: rewriting notes waits for the meeting controller";
}

void StoreMeetingActions::processMeeting(const QUuid&)
{
    qCInfo(Log::ui()) << "meetings: processing waits for the meeting controller";
}

void StoreMeetingActions::startRecording()
{
    qCInfo(Log::ui()) << "meetings: recording waits for the meeting controller";
}

void StoreMeetingActions::stopRecording() { }

void NoMeetingImport::importGranola()
{
    qCInfo(Log::ui()) << "meetings: importing waits for the import queue";
}

void NoMeetingImport::importTranscripts()
{
    qCInfo(Log::ui()) << "meetings: importing waits for the import queue";
}

} // namespace lumavert
