#include "app/meetings/GranolaLibraryImport.h"

#include "core/meetings/GranolaImport.h"
#include "core/meetings/MeetingStore.h"

#include <QFile>
#include <QStringDecoder>

#include <optional>

namespace lumavert::GranolaLibraryImport {
namespace {

// An export is text: a byte order mark decides, else strict UTF-8, else Windows-1252.
std::optional<QString> readExport(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return std::nullopt;
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked);
        QString text = decoder(bytes);
        if (!decoder.hasError())
            return text;
        return std::nullopt;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder western("windows-1252");
    if (!western.isValid())
        return QString::fromLatin1(bytes);
    return western(bytes);
}

} // namespace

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
    const auto text = readExport(path);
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
