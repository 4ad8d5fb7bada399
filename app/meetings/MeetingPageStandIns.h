#pragma once

#include "app/meetings/MeetingPageActions.h"

namespace lumavert {

// Importing from other tools waits for the import queue: the choice is logged.
class NoMeetingImport final : public MeetingImportStarter
{
public:
    void importGranola() override;
    void importTranscripts() override;
    void openFiles(const QStringList& paths) override;
};

} // namespace lumavert
