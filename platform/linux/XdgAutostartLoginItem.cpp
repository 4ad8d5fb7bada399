#include "platform/linux/XdgAutostartLoginItem.h"
#include "base/SaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace lumavert {
namespace {

// The entry's keys; the desktop's own settings may add "Hidden" or the GNOME switch later.
std::optional<QString> entryValue(const QByteArray& entry, const QByteArray& key)
{
    bool inMainGroup = false;
    for (const QByteArray& rawLine : entry.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && line.left(equals).trimmed() == key)
            return QString::fromUtf8(line.mid(equals + 1).trimmed());
    }
    return std::nullopt;
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(QString autostartFolder, QString executable)
    : m_folder(std::move(autostartFolder))
    , m_executable(std::move(executable))
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/autostart");
    if (m_executable.isEmpty())
        m_executable = QCoreApplication::applicationFilePath();
}

QString XdgAutostartLoginItem::entryPath() const
{
    return m_folder + QLatin1Char('/') + QString::fromLatin1(entryName);
}

QString XdgAutostartLoginItem::execLine(const QString& program, const QString& argument)
{
    // Inside double quotes `"`, `` ` ``, `$` and `\` take a backslash; then the file's own
    // string escaping doubles every backslash.
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // A literal percent sign is written twice.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted + QLatin1Char(' ') + argument;
}

LoginItem::Status XdgAutostartLoginItem::status()
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    const QByteArray entry = file.readAll();
    if (entryValue(entry, "Hidden").value_or(QString()).compare(u"true", Qt::CaseInsensitive) == 0)
        return Status::notRegistered;
    if (entryValue(entry, "X-GNOME-Autostart-enabled")
            .value_or(QString())
            .compare(u"false", Qt::CaseInsensitive)
        == 0)
        return Status::notRegistered;
    return Status::enabled;
}

tl::expected<void, QString> XdgAutostartLoginItem::registerItem()
{
    if (!QDir().mkpath(m_folder))
        return tl::make_unexpected(QStringLiteral("cannot create %1").arg(m_folder));
    QSaveFile file(entryPath());
    if (!openToSave(file))
        return tl::make_unexpected(file.errorString());
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Lumavert\n"
                                         "Comment=Voice writing in every text field\n"
                                         "Exec=%1\n"
                                         "Icon=ai.lumavert.mac\n"
                                         "Terminal=false\n"
                                         "NoDisplay=true\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execLine(m_executable, QString::fromLatin1(launchArgument)));
    file.write(entry.toUtf8());
    if (!file.commit())
        return tl::make_unexpected(file.errorString());
    return {};
}

tl::expected<void, QString> XdgAutostartLoginItem::unregisterItem()
{
    QFile file(entryPath());
    if (file.exists() && !file.remove())
        return tl::make_unexpected(file.errorString());
    return {};
}

} // namespace lumavert
