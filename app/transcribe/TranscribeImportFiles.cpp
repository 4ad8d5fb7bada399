#include "app/transcribe/TranscribeImportFiles.h"

#include "app/meetings/MeetingImport.h"

namespace lumavert {

TranscribeImportFiles::TranscribeImportFiles(MeetingImport* import)
    : m_import(import)
{
}

void TranscribeImportFiles::chooseFiles()
{
    if (m_import)
        m_import->showOpenPanel(false, true, false);
}

void TranscribeImportFiles::openFiles(const QStringList& paths)
{
    if (m_import)
        m_import->open(paths, std::nullopt, true, false);
}

} // namespace lumavert
