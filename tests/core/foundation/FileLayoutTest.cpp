#include "core/foundation/FileLayout.h"
#include "core/foundation/AppIdentity.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace lumavert {
namespace {

TEST(AppIdentity, DevBuildIsTheDotDevIdentifier)
{
    EXPECT_TRUE(AppIdentity::isDevBundleIdentifier(QStringLiteral("ai.lumavert.mac.dev")));
    EXPECT_FALSE(AppIdentity::isDevBundleIdentifier(QStringLiteral("ai.lumavert.mac")));
    EXPECT_FALSE(AppIdentity::isDevBundleIdentifier(QStringLiteral("ai.lumavert.mac.devel")));
    EXPECT_FALSE(AppIdentity::isDevBundleIdentifier(std::nullopt));
}

TEST(AppIdentity, DataRootIsUnderTheDataHome)
{
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    EXPECT_EQ(AppIdentity::dataRoot(false), home + "/Lumavert");
    EXPECT_EQ(AppIdentity::dataRoot(true), home + "/Lumavert Dev");
    EXPECT_EQ(FileLayout::recordingsFolder(), AppIdentity::dataRoot() + "/recordings");
}

TEST(FileLayout, SessionFolderNameIsLocalTimeAndUpperCaseId)
{
    const QUuid id("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
    const QDateTime local(QDate(2026, 2, 1), QTime(9, 5, 3), Qt::LocalTime);
    EXPECT_EQ(FileLayout::sessionFolderName(id, local), "20260201-090503-0A1B2C3D");
    // The same instant given in UTC names the same folder.
    EXPECT_EQ(FileLayout::sessionFolderName(id, local.toUTC()), "20260201-090503-0A1B2C3D");
    const QDateTime afternoon(QDate(2025, 5, 7), QTime(14, 5, 9, 999), Qt::LocalTime);
    EXPECT_EQ(
        FileLayout::sessionFolderName(QUuid("1b4e28ba-2fa1-11d2-883f-0016d3cca427"), afternoon),
        "20250507-140509-1B4E28BA");
}

TEST(FileLayout, SessionFolderIsCreatedAndCreatingAgainSucceeds)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();

    auto folder = FileLayout::sessionFolder(first, now);
    ASSERT_TRUE(folder.has_value()) << folder.error().message();
    EXPECT_TRUE(QDir(*folder).exists());
    EXPECT_EQ(
        *folder, FileLayout::recordingsFolder() + "/" + FileLayout::sessionFolderName(first, now));

    auto again = FileLayout::sessionFolder(first, now);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *folder);

    auto other = FileLayout::sessionFolder(second, now);
    ASSERT_TRUE(other.has_value());
    EXPECT_NE(*other, *folder);

    EXPECT_EQ(FileLayout::audioCAF(*folder), *folder + "/audio.caf");
    EXPECT_EQ(FileLayout::audioFLAC(*folder), *folder + "/audio.flac");
    EXPECT_EQ(FileLayout::metaJSON(*folder), *folder + "/meta.json");
}

TEST(FileLayout, SessionFolderReportsTheFileSystemError)
{
    // A plain file where the recordings folder should be makes creation fail.
    const QString root = AppIdentity::dataRoot();
    QDir().mkpath(root);
    QDir(FileLayout::recordingsFolder()).removeRecursively();
    QFile blocker(FileLayout::recordingsFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto folder = FileLayout::sessionFolder(QUuid::createUuid(), QDateTime::currentDateTime());
    ASSERT_FALSE(folder.has_value());
    EXPECT_TRUE(bool(folder.error()));
    QFile::remove(FileLayout::recordingsFolder());
}

TEST(FileLayout, EstimatedDurationFromFileSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        qint64 size;
        std::optional<double> seconds;
    };
    const Case cases[] = {
        { 0, std::nullopt },
        { 4096, std::nullopt },
        { 4097, 4097 / 32000.0 },
        { 320000, 10.0 },
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString("audio-%1.caf").arg(c.size));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(c.size));
        file.close();
        EXPECT_EQ(FileLayout::estimatedDuration(path), c.seconds) << c.size;
    }
    EXPECT_FALSE(FileLayout::estimatedDuration(dir.filePath("missing.caf")).has_value());
    EXPECT_FALSE(FileLayout::estimatedDuration(dir.path()).has_value());
}

int modeOf(const QString& path)
{
    struct stat info;
    return lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

void writeFile(const QString& path, const QByteArray& bytes, int mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0);
}

TEST(FileLayout, NewFoldersAndFilesArePrivate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("a/b/c"));
    ASSERT_TRUE(FileLayout::createPrivateFolder(folder).has_value());
    for (const char* path : { "a", "a/b", "a/b/c" })
        EXPECT_EQ(modeOf(dir.filePath(QLatin1String(path))), 0700) << path;
    EXPECT_TRUE(FileLayout::createPrivateFolder(folder).has_value()); // again: no error

    writeFile(dir.filePath(QStringLiteral("file")), "x", 0644);
    EXPECT_FALSE(FileLayout::createPrivateFolder(dir.filePath(QStringLiteral("file/sub"))));

    EXPECT_TRUE(FileLayout::createPrivateFile(folder + QStringLiteral("/db")));
    EXPECT_EQ(modeOf(folder + QStringLiteral("/db")), 0600);
    EXPECT_TRUE(FileLayout::createPrivateFile(folder + QStringLiteral("/db")));

    QSaveFile save(folder + QStringLiteral("/written"));
    ASSERT_TRUE(save.open(QIODevice::WriteOnly));
    EXPECT_TRUE(FileLayout::makePrivate(save));
    save.write("text");
    ASSERT_TRUE(save.commit());
    EXPECT_EQ(modeOf(folder + QStringLiteral("/written")), 0600);
}

TEST(FileLayout, NothingIsWrittenThroughALink)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString outside = dir.filePath(QStringLiteral("outside.json"));
    writeFile(outside, "theirs", 0644);
    const QString link = dir.filePath(QStringLiteral("meta.json"));
    ASSERT_TRUE(QFile::link(outside, link));

    QSaveFile save(link);
    ASSERT_TRUE(save.open(QIODevice::WriteOnly));
    EXPECT_FALSE(FileLayout::makePrivate(save));
    save.write("ours");
    EXPECT_FALSE(save.commit());
    QFile read(outside);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), "theirs");
    EXPECT_EQ(modeOf(outside), 0644);

    EXPECT_FALSE(FileLayout::createPrivateFile(link));
    const QString dangling = dir.filePath(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dangling));
    EXPECT_FALSE(FileLayout::createPrivateFile(dangling));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
}

TEST(FileLayout, StartUpTightensEverythingUnderTheRootButNoLinkTarget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("Lumavert"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/recordings/s1")));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_EQ(chmod(QFile::encodeName(root).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(root + QStringLiteral("/recordings")).constData(), 0775), 0);
    ASSERT_EQ(
        chmod(QFile::encodeName(root + QStringLiteral("/recordings/s1")).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(outside).constData(), 0755), 0);
    writeFile(root + QStringLiteral("/history.sqlite"), "db", 0644);
    writeFile(root + QStringLiteral("/recordings/s1/meta.json"), "{}", 0666);
    writeFile(root + QStringLiteral("/recordings/s1/audio.caf"), "caf", 0600);
    writeFile(root + QStringLiteral("/recordings/s1/readonly"), "r", 0444);
    writeFile(outside + QStringLiteral("/theirs"), "t", 0644);
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/recordings/linked")));
    ASSERT_TRUE(QFile::link(
        outside + QStringLiteral("/theirs"), root + QStringLiteral("/recordings/s1/linked.json")));

    EXPECT_EQ(FileLayout::tightenPermissions(root), 6);
    const std::vector<std::pair<const char*, int>> expected {
        { "", 0700 },
        { "/recordings", 0700 },
        { "/recordings/s1", 0700 },
        { "/history.sqlite", 0600 },
        { "/recordings/s1/meta.json", 0600 },
        { "/recordings/s1/audio.caf", 0600 },
        { "/recordings/s1/readonly", 0400 },
    };
    for (const auto& [path, mode] : expected)
        EXPECT_EQ(modeOf(root + QLatin1String(path)), mode) << path;
    EXPECT_EQ(modeOf(outside), 0755);
    EXPECT_EQ(modeOf(outside + QStringLiteral("/theirs")), 0644);
    EXPECT_EQ(FileLayout::tightenPermissions(root), 0); // nothing left to do
    EXPECT_EQ(FileLayout::tightenPermissions(dir.filePath(QStringLiteral("missing"))), 0);
}

TEST(FileLayout, SessionFoldersArePrivate)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    auto folder = FileLayout::sessionFolder(QUuid::createUuid(), QDateTime::currentDateTimeUtc());
    qputenv("XDG_DATA_HOME", previous);
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(modeOf(*folder), 0700);
    EXPECT_EQ(modeOf(QFileInfo(*folder).absolutePath()), 0700);
}

} // namespace
} // namespace lumavert
