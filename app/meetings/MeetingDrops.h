#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace lumavert {

// What a drop on the Meetings page brings: file URLs, which are imported where they lie, and
// media handed over as data, which is first copied into the imports folder.
namespace MeetingDrops {

inline constexpr qsizetype maxNameBytes = 255;

struct Sorted
{
    QStringList localPaths;
    // The names of URLs that are not files on this computer.
    QStringList refusedNames;
    bool operator==(const Sorted&) const = default;
};
Sorted sort(const QList<QUrl>& urls);
// The sentence naming refused URLs; empty for none.
QString refusal(const QStringList& names);

// The file name a dropped item is kept under: the suggested name's last path component, with
// NUL characters removed, at most 255 UTF-8 bytes (its extension kept), and the MIME type's
// extension added when it has none. "Dropped media" stands in for a name that is empty, "." or
// "..".
QString safeName(const QString& suggested, const QString& mimeType);
// The imports folder under the data root.
QString defaultImportsFolder();
// Writes `data` as `name` into a new folder named by a UUID under `importsFolder`, never over an
// existing file; the written path, or none.
std::optional<QString> copyIntoImports(
    const QString& importsFolder, const QByteArray& data, const QString& name);

} // namespace MeetingDrops
} // namespace lumavert
