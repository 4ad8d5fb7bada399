#include "platform/linux/XdgInstalledApplications.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <map>

namespace lumavert {
namespace {

// The key-file escapes of a string value: \s, \n, \t, \r and \\.
QString unescaped(const QByteArray& raw)
{
    const QString value = QString::fromUtf8(raw);
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        if (next == u's')
            out += u' ';
        else if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'r')
            out += u'\r';
        else if (next == u'\\')
            out += u'\\';
        else
            out += QString(QLatin1Char('\\')) + next;
    }
    return out;
}

// The keys of the [Desktop Entry] group; other groups (actions) are skipped.
std::map<QByteArray, QString> mainGroup(const QByteArray& file)
{
    std::map<QByteArray, QString> keys;
    bool inMain = false;
    for (const QByteArray& rawLine : file.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            if (inMain)
                break;
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        // The first of a repeated key counts.
        keys.emplace(key, unescaped(line.mid(equals + 1).trimmed()));
    }
    return keys;
}

bool isTrue(const std::map<QByteArray, QString>& keys, const QByteArray& key)
{
    const auto found = keys.find(key);
    return found != keys.end() && found->second.trimmed() == u"true";
}

// Name[lang_COUNTRY], then Name[lang], then Name; a modifier ("@latin") is tried first.
QString localized(
    const std::map<QByteArray, QString>& keys, const QByteArray& key, const QString& locale)
{
    QStringList candidates;
    QString base = locale.section(u'.', 0, 0);
    const QString modifier = base.contains(u'@') ? base.section(u'@', 1) : QString();
    base = base.section(u'@', 0, 0);
    const QString language = base.section(u'_', 0, 0);
    if (!modifier.isEmpty())
        candidates << base + u'@' + modifier << language + u'@' + modifier;
    candidates << base << language;
    for (const QString& candidate : candidates) {
        if (candidate.isEmpty())
            continue;
        const auto found = keys.find(key + '[' + candidate.toUtf8() + ']');
        if (found != keys.end() && !found->second.isEmpty())
            return found->second;
    }
    const auto plain = keys.find(key);
    return plain == keys.end() ? QString() : plain->second;
}

void appendUnique(QStringList& folders, const QString& folder)
{
    if (folder.isEmpty())
        return;
    const QString clean = QDir::cleanPath(folder);
    if (!folders.contains(clean))
        folders << clean;
}

} // namespace

XdgInstalledApplications::XdgInstalledApplications(QStringList dataFolders, QString locale)
    : m_folders(dataFolders.isEmpty() ? defaultDataFolders() : std::move(dataFolders))
    , m_locale(locale.isEmpty() ? QLocale::system().name() : std::move(locale))
{
}

QStringList XdgInstalledApplications::defaultDataFolders()
{
    QStringList folders;
    appendUnique(folders, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.trimmed().isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& folder : dirs.split(u':', Qt::SkipEmptyParts))
        appendUnique(folders, folder);
    // Flatpak adds these to the session's data folders; a session started otherwise lacks them.
    appendUnique(folders, QDir::homePath() + QStringLiteral("/.local/share/flatpak/exports/share"));
    appendUnique(folders, QStringLiteral("/var/lib/flatpak/exports/share"));
    return folders;
}

std::vector<QDateTime> XdgInstalledApplications::folderTimes() const
{
    std::vector<QDateTime> times;
    for (const QString& folder : m_folders) {
        QDirIterator dirs(folder + QStringLiteral("/applications"), QDir::Dirs | QDir::NoDotDot,
            QDirIterator::Subdirectories);
        while (dirs.hasNext()) {
            dirs.next();
            times.push_back(dirs.fileInfo().lastModified());
        }
        times.emplace_back();
    }
    return times;
}

const std::vector<XdgInstalledApplications::Entry>& XdgInstalledApplications::entries()
{
    auto times = folderTimes();
    if (m_scanned && times == m_scannedTimes)
        return m_entries;
    m_scanned = true;
    m_scannedTimes = std::move(times);
    m_entries.clear();
    QSet<QString> seen;
    for (const QString& folder : m_folders) {
        const QString root = folder + QStringLiteral("/applications");
        QDirIterator files(
            root, { QStringLiteral("*.desktop") }, QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (files.hasNext())
            paths << files.next();
        paths.sort();
        for (const QString& path : paths) {
            QString id = QDir(root).relativeFilePath(path);
            id.chop(int(qstrlen(".desktop")));
            id.replace(u'/', u'-');
            if (seen.contains(id))
                continue;
            seen.insert(id);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const auto keys = mainGroup(file.readAll());
            // A hidden entry stands for a deleted one and hides the same id further down.
            if (isTrue(keys, "Hidden"))
                continue;
            const auto type = keys.find("Type");
            if (type == keys.end() || type->second != u"Application")
                continue;
            const QString name = localized(keys, "Name", m_locale).trimmed();
            if (name.isEmpty())
                continue;
            const auto icon = keys.find("Icon");
            m_entries.push_back({ { id, name, icon == keys.end() ? QString() : icon->second },
                !isTrue(keys, "NoDisplay") });
        }
    }
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        return QString::compare(a.application.name, b.application.name, Qt::CaseInsensitive) < 0;
    });
    return m_entries;
}

std::vector<InstalledApplications::Application> XdgInstalledApplications::applications()
{
    std::lock_guard lock(m_mutex);
    std::vector<Application> listed;
    for (const Entry& entry : entries())
        if (entry.listed)
            listed.push_back(entry.application);
    return listed;
}

std::optional<InstalledApplications::Application> XdgInstalledApplications::application(
    const QString& id)
{
    std::lock_guard lock(m_mutex);
    for (const Entry& entry : entries())
        if (entry.application.id == id)
            return entry.application;
    return std::nullopt;
}

} // namespace lumavert
