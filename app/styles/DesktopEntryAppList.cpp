#include "app/styles/DesktopEntryAppList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>

namespace lumavert {
namespace {

struct Entry
{
    QString name;
    QString icon;
    bool shown = false;
};

// Only the main group counts; localized names are left for the plain one.
Entry readEntry(const QString& path)
{
    Entry entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    QTextStream in(&file);
    bool inMain = false;
    QString type;
    bool hidden = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            if (inMain)
                break;
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Name"))
            entry.name = value;
        else if (key == QLatin1String("Icon"))
            entry.icon = value;
        else if (key == QLatin1String("Type"))
            type = value;
        else if (key == QLatin1String("NoDisplay") || key == QLatin1String("Hidden"))
            hidden = hidden || value == QLatin1String("true");
    }
    entry.shown = type == QLatin1String("Application") && !hidden && !entry.name.isEmpty();
    return entry;
}

} // namespace

DesktopEntryAppList::DesktopEntryAppList(QStringList dataFolders)
    : m_dataFolders(std::move(dataFolders))
{
    if (m_dataFolders.isEmpty())
        m_dataFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
}

QString DesktopEntryAppList::desktopId(const QString& relativePath)
{
    QString id = relativePath;
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    return id.replace(QLatin1Char('/'), QLatin1Char('-'));
}

QList<InstalledApp> DesktopEntryAppList::applications() const
{
    QList<InstalledApp> apps;
    QSet<QString> seen;
    for (const QString& folder : m_dataFolders) {
        const QDir applications(folder + QStringLiteral("/applications"));
        if (!applications.exists())
            continue;
        QDirIterator it(applications.path(), { QStringLiteral("*.desktop") }, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString id = desktopId(applications.relativeFilePath(path));
            // A hidden entry of a higher folder still hides the lower ones.
            if (seen.contains(id))
                continue;
            seen.insert(id);
            const Entry entry = readEntry(path);
            if (entry.shown)
                apps.append({ id, entry.name, iconFile(entry.icon) });
        }
    }
    std::sort(apps.begin(), apps.end(), [](const InstalledApp& a, const InstalledApp& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return apps;
}

QString DesktopEntryAppList::iconFile(const QString& icon) const
{
    if (icon.isEmpty())
        return {};
    if (QFileInfo(icon).isAbsolute())
        return QFileInfo::exists(icon) ? icon : QString();
    static const QStringList sizes { QStringLiteral("scalable"), QStringLiteral("256x256"),
        QStringLiteral("128x128"), QStringLiteral("64x64"), QStringLiteral("48x48"),
        QStringLiteral("32x32") };
    for (const QString& folder : m_dataFolders) {
        for (const QString& size : sizes)
            for (const char* extension : { ".svg", ".png" }) {
                const QString path = folder + QStringLiteral("/icons/hicolor/") + size
                    + QStringLiteral("/apps/") + icon + QLatin1String(extension);
                if (QFileInfo::exists(path))
                    return path;
            }
        for (const char* extension : { ".svg", ".png" }) {
            const QString path
                = folder + QStringLiteral("/pixmaps/") + icon + QLatin1String(extension);
            if (QFileInfo::exists(path))
                return path;
        }
    }
    return {};
}

} // namespace lumavert
