#include "app/library/ShareCardImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumavert {
namespace {

const QString appName = QStringLiteral("Lumavert");
const QString shareName = QStringLiteral("LumavertShare");

// A real folder of ours that no one else can enter; a link is never taken for one.
bool privateFolder(const QString& path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Makes `path` a private folder when it is missing; one of ours left open is closed.
bool ensurePrivate(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info
    {
    };
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        return false;
    return privateFolder(path);
}

std::optional<QString> base()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && privateFolder(runtime))
        return runtime;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return std::nullopt;
    return cache;
}

// Removes `name` in the folder `parent` with all it holds. A link is removed as a name; what
// it points to is never entered.
void removeTree(int parent, const char* name)
{
    if (::unlinkat(parent, name, 0) == 0)
        return;
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    DIR* entries = ::fdopendir(folder);
    if (!entries) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        removeTree(::dirfd(entries), entry->d_name);
    }
    ::closedir(entries);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

} // namespace

std::optional<QString> ShareCardImage::appFolder()
{
    const std::optional<QString> root = base();
    if (!root)
        return std::nullopt;
    return QDir(*root).filePath(appName);
}

std::optional<QString> ShareCardImage::shareFolder()
{
    const std::optional<QString> app = appFolder();
    if (!app || !ensurePrivate(*app))
        return std::nullopt;
    const QString share = QDir(*app).filePath(shareName);
    if (!ensurePrivate(share))
        return std::nullopt;
    return share;
}

tl::expected<QString, QString> ShareCardImage::writeTemporaryFile() const
{
    // Only the name's last part: a name can never lead out of the folder.
    const QString name = QFileInfo(fileName).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return tl::unexpected(QStringLiteral("The image has no file name."));
    const std::optional<QString> share = shareFolder();
    if (!share)
        return tl::unexpected(QStringLiteral("No private folder for the image."));
    const QString folder
        = QDir(*share).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        return tl::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
    const QString path = QDir(folder).filePath(name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
        return tl::unexpected(file.errorString());
    return path;
}

void ShareCardImage::removeTemporaryFiles()
{
    const std::optional<QString> root = base();
    if (!root)
        return;
    const int rootFd = ::open(
        QFile::encodeName(*root).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (rootFd < 0)
        return;
    const QByteArray app = QFile::encodeName(appName);
    const int appFd
        = ::openat(rootFd, app.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(rootFd);
    if (appFd < 0)
        return;
    struct stat info
    {
    };
    // A folder someone else made in our place is not ours to empty.
    if (::fstat(appFd, &info) == 0 && info.st_uid == ::geteuid())
        removeTree(appFd, QFile::encodeName(shareName).constData());
    ::close(appFd);
}

} // namespace lumavert
