#include "app/meetings/GranolaLibraryImport.h"

#include "core/meetings/AudioImportController.h"
#include "core/meetings/GranolaImport.h"
#include "core/meetings/MeetingStore.h"

namespace lumavert::GranolaLibraryImport {
QString failureMessage()
{
    return QStringLiteral(
        "That file isn't a Granola export. In Granola, export your meetings as CSV.");
}

QString countMessage(int saved)
{
    if (saved == 1)
        return QStringLiteral("Imported 1 meeting from Granola.");
    return QStringLiteral("Imported %1 meetings from Granola.").arg(saved);
}

QString run(const MeetingStore& store, const QString& path, const QDateTime& now)
{
    // A CSV export is plain text: no document converter is needed.
    const auto text = AudioImportController::readText(path, nullptr);
    if (!text)
        return failureMessage();
    const auto items = GranolaImport::items(*text, now);
    if (!items)
        return failureMessage();
    int saved = 0;
    for (const GranolaImport::Item& item : *items) {
        if (!store.save(item.meeting))
            continue;
        ++saved;
        if (!item.notes.lines.empty())
            store.saveMyNotes(item.notes, item.meeting.id);
    }
    return countMessage(saved);
}

} // namespace lumavert::GranolaLibraryImport
