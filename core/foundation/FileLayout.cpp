#include "core/foundation/FileLayout.h"

#include "base/Log.h"
#include "core/foundation/AppIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumavert::FileLayout {
namespace {

constexpr qint64 kHeaderOnlyBytes = 4096;
constexpr double kBytesPerSecond = 32000.0;

constexpr mode_t kSharedBits = S_IRWXG | S_IRWXO;

qint64 tightenEntries(int folder);

// One entry of an open folder; a link is left as it is.
qint64 tightenEntry(int folder, const char* name)
{
    struct stat info;
    if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode))
        return 0;
    qint64 tightened = 0;
    // Only its owner can swap the entry for a link between the two calls, so fchmodat may
    // follow it here.
    if ((info.st_mode & kSharedBits) != 0
        && fchmodat(folder, name, info.st_mode & 07777 & ~kSharedBits, 0) == 0)
        ++tightened;
    if (!S_ISDIR(info.st_mode))
        return tightened;
    const int child = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0)
        return tightened;
    return tightened + tightenEntries(child);
}

// Takes ownership of `folder`.
qint64 tightenEntries(int folder)
{
    DIR* listing = fdopendir(folder);
    if (!listing) {
        close(folder);
        return 0;
    }
    qint64 tightened = 0;
    while (const dirent* entry = readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        tightened += tightenEntry(dirfd(listing), entry->d_name);
    }
    closedir(listing);
    return tightened;
}

} // namespace

tl::expected<void, std::error_code> createPrivateFolder(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QByteArray prefix;
    for (const QString& part : parts) {
        prefix += '/' + QFile::encodeName(part);
        if (mkdir(prefix.constData(), privateFolderMode) == 0 || errno != EEXIST)
            continue;
        struct stat info;
        if (stat(prefix.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return tl::make_unexpected(std::make_error_code(std::errc::not_a_directory));
    }
    struct stat info;
    if (stat(QFile::encodeName(absolute).constData(), &info) != 0)
        return tl::make_unexpected(std::error_code(errno, std::generic_category()));
    return {};
}

bool createPrivateFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = open(
        name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, privateFileMode);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    struct stat info;
    return errno == EEXIST && lstat(name.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool makePrivate(QFileDevice& file)
{
    if (QFileInfo(file.fileName()).isSymLink()) {
        qCCritical(Log::history).noquote()
            << QStringLiteral("not writing through the symbolic link %1")
                   .arg(Log::priv(file.fileName()));
        if (auto* save = qobject_cast<QSaveFile*>(&file))
            save->cancelWriting(); // commit() then fails; QSaveFile must never be closed
        else
            file.close();
        return false;
    }
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

qint64 tightenPermissions(const QString& root)
{
    // The root itself may be a link the user made (data moved to another disk); what is inside
    // is never followed.
    const QByteArray name = QFile::encodeName(root);
    const int folder = open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return 0;
    qint64 tightened = 0;
    struct stat info;
    if (fstat(folder, &info) == 0 && (info.st_mode & kSharedBits) != 0
        && fchmod(folder, info.st_mode & 07777 & ~kSharedBits) == 0)
        ++tightened;
    return tightened + tightenEntries(folder);
}

QString recordingsFolder()
{
    return AppIdentity::dataRoot() + QStringLiteral("/recordings");
}

QString audioCAF(const QString& sessionFolder)
{
    return sessionFolder + QStringLiteral("/audio.caf");
}

QString audioFLAC(const QString& sessionFolder)
{
    return sessionFolder + QStringLiteral("/audio.flac");
}

QString metaJSON(const QString& sessionFolder)
{
    return sessionFolder + QStringLiteral("/meta.json");
}

QString sessionFolderName(const QUuid& sessionID, const QDateTime& startedAt)
{
    // A format string is read with the C locale, so digits stay ASCII whatever the user's locale.
    const QString stamp = startedAt.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString id = sessionID.toString(QUuid::WithoutBraces).toUpper().left(8);
    return stamp + QLatin1Char('-') + id;
}

tl::expected<QString, std::error_code> sessionFolder(
    const QUuid& sessionID, const QDateTime& startedAt)
{
    const QString folder
        = recordingsFolder() + QLatin1Char('/') + sessionFolderName(sessionID, startedAt);
    if (auto created = createPrivateFolder(folder); !created)
        return tl::make_unexpected(created.error());
    return folder;
}

std::optional<double> estimatedDuration(const QString& audioFile)
{
    std::error_code error;
    const auto size
        = std::filesystem::file_size(std::filesystem::path(audioFile.toStdString()), error);
    if (error)
        return std::nullopt;
    if (qint64(size) <= kHeaderOnlyBytes)
        return std::nullopt;
    return double(size) / kBytesPerSecond;
}

} // namespace lumavert::FileLayout
