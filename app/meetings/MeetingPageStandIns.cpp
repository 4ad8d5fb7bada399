#include "app/meetings/MeetingPageStandIns.h"

#include "core/base/Log.h"

namespace lumavert {

void NoMeetingImport::importGranola()
{
    qCInfo(Log::ui()) << "meetings: importing waits for the import queue";
}

void NoMeetingImport::importTranscripts()
{
    qCInfo(Log::ui()) << "meetings: importing waits for the import queue";
}

void NoMeetingImport::openFiles(const QStringList& paths)
{
    qCInfo(Log::ui()) << "meetings: importing waits for the import queue;" << paths.size()
                      << "files";
}

} // namespace lumavert
