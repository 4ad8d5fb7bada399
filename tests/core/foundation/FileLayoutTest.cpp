#include "core/foundation/FileLayout.h"
#include "core/foundation/AppIdentity.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

} // namespace
} // namespace lumavert
