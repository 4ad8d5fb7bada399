#include "platform/linux/ProcessNaming.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>

#include <mutex>

namespace lumavert::ProcessNaming {
namespace {

QByteArray procFile(qint32 pid, const char* name)
{
    if (pid <= 0)
        return {};
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The desktop file the process was launched from, when its launcher said so.
QString launchedDesktopFile(qint32 pid)
{
    for (const QByteArray& entry : procFile(pid, "environ").split('\0')) {
        if (entry.startsWith("GIO_LAUNCHED_DESKTOP_FILE="))
            return QString::fromUtf8(entry.mid(int(qstrlen("GIO_LAUNCHED_DESKTOP_FILE="))));
    }
    return {};
}

QString desktopFileFor(const QString& id)
{
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        return {};
    return QStandardPaths::locate(
        QStandardPaths::ApplicationsLocation, id + QStringLiteral(".desktop"));
}

QString desktopName(const QString& path)
{
    if (path.isEmpty())
        return {};
    QSettings file(path, QSettings::IniFormat);
    return file.value(QStringLiteral("Desktop Entry/Name")).toString();
}

QString comm(qint32 pid)
{
    return QString::fromUtf8(procFile(pid, "comm").trimmed());
}

QString executable(qint32 pid)
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
}

// The desktop files of the applications folders by the program each runs; the first folder
// wins, as it does for ids. Read again only when a folder changed.
QString desktopIdRunning(const QString& program)
{
    static std::mutex mutex;
    static QHash<QString, QString> byProgram;
    static QList<QDateTime> scannedTimes;
    std::lock_guard lock(mutex);
    const QStringList folders
        = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    QList<QDateTime> times;
    for (const QString& folder : folders)
        times << QFileInfo(folder).lastModified();
    if (times != scannedTimes || byProgram.isEmpty()) {
        scannedTimes = times;
        byProgram.clear();
        for (const QString& folder : folders) {
            const QFileInfoList entries
                = QDir(folder).entryInfoList({ QStringLiteral("*.desktop") }, QDir::Files);
            for (const QFileInfo& entry : entries) {
                QSettings file(entry.filePath(), QSettings::IniFormat);
                file.beginGroup(QStringLiteral("Desktop Entry"));
                if (file.value(QStringLiteral("Hidden")).toString() == u"true")
                    continue;
                // QSettings splits an unquoted value at its commas.
                const QString exec
                    = file.value(QStringLiteral("Exec")).toStringList().join(QLatin1Char(','));
                const QString runs = programOfExec(exec);
                if (!runs.isEmpty() && !byProgram.contains(runs))
                    byProgram.insert(runs, entry.completeBaseName());
            }
        }
    }
    return byProgram.value(program);
}

QString unescapeUnit(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\\' && i + 3 < text.size() && text.at(i + 1) == u'x') {
            bool ok = false;
            const int code = text.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 3;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

} // namespace

Naming ofX11Window(qint32 pid, const QByteArray& gtkApplicationID, const QByteArray& instance,
    const QByteArray& windowClass)
{
    QString path = launchedDesktopFile(pid);
    QString id = path.isEmpty() ? QString() : QFileInfo(path).completeBaseName();
    if (id.isEmpty() && !gtkApplicationID.isEmpty()) {
        id = QString::fromUtf8(gtkApplicationID);
        path = desktopFileFor(id);
    }
    if (id.isEmpty()) {
        for (const QByteArray& candidate :
            { windowClass, instance, windowClass.toLower(), instance.toLower() }) {
            const QString found = desktopFileFor(QString::fromUtf8(candidate));
            if (!candidate.isEmpty() && !found.isEmpty()) {
                id = QString::fromUtf8(candidate);
                path = found;
                break;
            }
        }
    }
    if (id.isEmpty())
        id = QString::fromUtf8(windowClass.isEmpty() ? instance : windowClass);
    QString name = desktopName(path);
    if (name.isEmpty())
        name = QString::fromUtf8(windowClass);
    if (name.isEmpty())
        name = comm(pid);
    if (id.isEmpty())
        id = comm(pid);
    return { id, name };
}

Naming ofProcess(qint32 pid, const QStringList& names)
{
    QString path = launchedDesktopFile(pid);
    QString id = path.isEmpty() ? QString() : QFileInfo(path).completeBaseName();
    QStringList candidates = idsOfControlGroup(procFile(pid, "cgroup"));
    const QString program = executable(pid);
    for (const QString& name : names + QStringList { program, comm(pid) })
        candidates << name << name.toLower();
    for (const QString& candidate : std::as_const(candidates)) {
        if (!id.isEmpty())
            break;
        if (const QString found = desktopFileFor(candidate); !found.isEmpty()) {
            id = candidate;
            path = found;
        }
    }
    if (id.isEmpty() && !program.isEmpty()) {
        id = desktopIdRunning(program);
        path = desktopFileFor(id);
    }
    const QString fallback = names.isEmpty() || names.constFirst().isEmpty()
        ? (program.isEmpty() ? comm(pid) : program)
        : names.constFirst();
    if (id.isEmpty())
        id = fallback;
    QString name = desktopName(path);
    if (name.isEmpty())
        name = fallback;
    return { id, name };
}

QStringList idsOfControlGroup(const QByteArray& cgroup)
{
    for (const QByteArray& line : cgroup.split('\n')) {
        // "hierarchy:controllers:path"; the unit is the path's last folder.
        const int pathStart = line.indexOf(':', line.indexOf(':') + 1);
        if (pathStart < 0)
            continue;
        QString unit = QString::fromUtf8(line.mid(pathStart + 1));
        unit = unit.mid(unit.lastIndexOf(QLatin1Char('/')) + 1);
        if (!unit.startsWith(QLatin1String("app-")))
            continue;
        QString body;
        if (unit.endsWith(QLatin1String(".service"))) {
            body = unit.chopped(int(qstrlen(".service")));
            if (const qsizetype at = body.indexOf(QLatin1Char('@')); at >= 0)
                body.truncate(at);
        } else if (unit.endsWith(QLatin1String(".scope"))) {
            body = unit.chopped(int(qstrlen(".scope")));
            const qsizetype dash = body.lastIndexOf(QLatin1Char('-'));
            if (dash <= int(qstrlen("app-")))
                continue;
            body.truncate(dash);
        } else {
            continue;
        }
        body = body.mid(int(qstrlen("app-")));
        if (body.isEmpty())
            continue;
        QStringList ids { unescapeUnit(body) };
        // The launcher's name goes before the id.
        if (const qsizetype dash = body.indexOf(QLatin1Char('-'));
            dash > 0 && dash + 1 < body.size())
            ids << unescapeUnit(body.mid(dash + 1));
        return ids;
    }
    return {};
}

QString programOfExec(const QString& exec)
{
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (c == u'\\' && quoted && i + 1 < exec.size()) {
            word += exec.at(++i);
        } else if (c.isSpace() && !quoted) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    bool afterEnv = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& each = words.at(i);
        const QString program = QFileInfo(each).fileName();
        if (!afterEnv && program == u"env") {
            afterEnv = true;
            continue;
        }
        // env's settings and options before the program it runs; -u takes a name.
        if (afterEnv && each == u"-u") {
            ++i;
            continue;
        }
        if (afterEnv && (each.contains(QLatin1Char('=')) || each.startsWith(QLatin1Char('-'))))
            continue;
        if (each.startsWith(QLatin1Char('%')))
            return {};
        return program;
    }
    return {};
}

} // namespace lumavert::ProcessNaming
