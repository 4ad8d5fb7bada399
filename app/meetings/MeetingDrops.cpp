#include "app/meetings/MeetingDrops.h"

#include "app/meetings/MeetingPageTexts.h"
#include "core/foundation/AppIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUuid>

namespace lumavert::MeetingDrops {

Sorted sort(const QList<QUrl>& urls)
{
    Sorted sorted;
    for (const QUrl& url : urls) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            sorted.localPaths.append(url.toLocalFile());
            continue;
        }
        const QString name = url.fileName(QUrl::FullyDecoded);
        sorted.refusedNames.append(
            name.isEmpty() ? url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery) : name);
    }
    return sorted;
}

QString refusal(const QStringList& names)
{
    if (names.isEmpty())
        return {};
    QStringList quoted;
    for (const QString& name : names)
        quoted.append(QStringLiteral("“") + name + QStringLiteral("”"));
    if (names.size() == 1)
        return quoted.front()
            + QStringLiteral(" isn't a file on this computer, so it wasn't imported.");
    return quoted.join(QStringLiteral(", "))
        + QStringLiteral(" aren't files on this computer, so they weren't imported.");
}

QString safeName(const QString& suggested, const QString& mimeType)
{
    QString name = suggested;
    name.remove(QChar(0));
    name = name.mid(name.lastIndexOf(u'/') + 1);
    name = name.trimmed();
    if (name.isEmpty() || name == u"." || name == u"..")
        name = QStringLiteral("Dropped media");
    QString suffix = QFileInfo(name).suffix();
    if (suffix.isEmpty() || name.startsWith(u'.')) {
        const QString preferred = QMimeDatabase().mimeTypeForName(mimeType).preferredSuffix();
        if (!preferred.isEmpty()) {
            name += u'.' + preferred;
            suffix = preferred;
        }
    }
    if (name.toUtf8().size() <= maxNameBytes)
        return name;
    // Too long: the stem gives way so that the extension still says what the file is.
    const QString tail
        = suffix.isEmpty() || suffix.toUtf8().size() > 32 ? QString() : u'.' + suffix;
    const QString stem = tail.isEmpty() ? name : name.chopped(tail.size());
    return MeetingPageTexts::cutToBytes(stem, maxNameBytes - tail.toUtf8().size()) + tail;
}

QString defaultImportsFolder()
{
    return QDir(AppIdentity::dataRoot()).filePath(QStringLiteral("imports"));
}

std::optional<QString> copyIntoImports(
    const QString& importsFolder, const QByteArray& data, const QString& name)
{
    const QString folder
        = QDir(importsFolder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(folder))
        return std::nullopt;
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        QDir(folder).removeRecursively();
        return std::nullopt;
    }
    if (file.write(data) != data.size() || !file.flush()) {
        file.close();
        QDir(folder).removeRecursively();
        return std::nullopt;
    }
    return path;
}

} // namespace lumavert::MeetingDrops
