#pragma once

#include "app/transcribe/TranscribePageModel.h"

#include <QPointer>

namespace lumavert {

class MeetingImport;

// The page's files through the meeting import, flagged to be transcribed: its open panel
// titled "Transcribe audio or video", and its one operation on paths with no reply target.
class TranscribeImportFiles final : public TranscribeFiles
{
public:
    explicit TranscribeImportFiles(MeetingImport* import);

    void chooseFiles() override;
    void openFiles(const QStringList& paths) override;

private:
    QPointer<MeetingImport> m_import;
};

} // namespace lumavert
