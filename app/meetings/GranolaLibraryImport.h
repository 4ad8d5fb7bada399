#pragma once

#include <QDateTime>
#include <QString>

namespace lumavert {

class MeetingStore;

// Brings the meetings of a Granola CSV export into the library.
namespace GranolaLibraryImport {

QString failureMessage();
// "Imported 1 meeting from Granola." or "Imported N meetings from Granola.".
QString countMessage(int saved);
// Saves every meeting of the export (and its notes) into the store. The sentence counts the
// meetings actually saved, so a store that refused some never claims them.
QString run(const MeetingStore& store, const QString& path, const QDateTime& now);

} // namespace GranolaLibraryImport
} // namespace lumavert
