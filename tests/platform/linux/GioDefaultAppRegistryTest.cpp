#include "platform/linux/GioDefaultAppRegistry.h"
#include "core/meetings/TranscriptFiles.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

const char* childMark = "LUMAVERT_VOICE_NOTE_CHILD";
const QString player = QStringLiteral("org.example.Player.desktop");

bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What `gio mime` says opens `type`, under the environment of this process.
QString gioDefault(const QString& type)
{
    QProcess gio;
    gio.start(QStringLiteral("/usr/bin/gio"), { QStringLiteral("mime"), type });
    gio.waitForFinished(20000);
    return QString::fromUtf8(gio.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
}

// Run by the test below in a process of its own, so that GLib, which reads the desktop's files
// once per process and caches them, starts from nothing.
TEST(GioDefaultAppRegistryTest, InTemporaryFolders)
{
    if (!qEnvironmentVariableIsSet(childMark))
        GTEST_SKIP() << "runs inside MakeAndRestoreThroughGio";
    // This process's XDG folders are private and temporary (the test main makes them), and GLib
    // has not read them yet: the desktop here is the two files below and nothing else.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_TRUE(data.startsWith(QDir::tempPath()) && config.startsWith(QDir::tempPath()));

    // Our own desktop file as installed, pointed at a program that exists here.
    QFile ours(QStringLiteral(LUMAVERT_SOURCE_DIR "/app/shell/packaging/ai.lumavert.mac.desktop"));
    ASSERT_TRUE(ours.open(QIODevice::ReadOnly));
    QByteArray entry = ours.readAll();
    entry.replace("TryExec=lumavert\n", "TryExec=/bin/true\n");
    entry.replace("Exec=lumavert %U", "Exec=/bin/true %U");
    ASSERT_TRUE(entry.contains("audio/x-opus+ogg;") && entry.contains("audio/ogg;"));
    ASSERT_TRUE(write(data + QStringLiteral("/applications/ai.lumavert.mac.desktop"), entry));
    ASSERT_TRUE(write(data + QStringLiteral("/applications/") + player,
        "[Desktop Entry]\nType=Application\nName=Example Player\nExec=/bin/true %U\n"
        "MimeType=audio/x-opus+ogg;audio/ogg;\n"));
    ASSERT_TRUE(write(config + QStringLiteral("/mimeapps.list"),
        "[Default Applications]\naudio/x-opus+ogg=org.example.Player.desktop\n"
        "audio/ogg=org.example.Player.desktop\n"));

    DefaultAppRegistry::install(std::make_shared<GioDefaultAppRegistry>());
    ASSERT_TRUE(TranscriptFiles::canBecomeVoiceNoteDefault());
    const QStringList types = TranscriptFiles::voiceNoteTypes();
    ASSERT_EQ(
        types, (QStringList { QStringLiteral("audio/x-opus+ogg"), QStringLiteral("audio/ogg") }));
    EXPECT_FALSE(TranscriptFiles::isVoiceNoteDefault());
    EXPECT_EQ(TranscriptFiles::previousAppName(), std::nullopt);

    EXPECT_TRUE(QCoro::waitFor(TranscriptFiles::makeVoiceNoteDefault()));
    EXPECT_EQ(UserDefaults::standard()->string(TranscriptFiles::previousAppKey), player);
    EXPECT_EQ(TranscriptFiles::previousAppName(), QStringLiteral("Example Player"));
    for (const QString& type : types)
        EXPECT_TRUE(gioDefault(type).endsWith(QStringLiteral(": ai.lumavert.mac.desktop")))
            << gioDefault(type).toStdString();
    EXPECT_TRUE(TranscriptFiles::isVoiceNoteDefault());

    QCoro::waitFor(TranscriptFiles::restoreVoiceNoteDefault());
    for (const QString& type : types)
        EXPECT_TRUE(gioDefault(type).endsWith(QStringLiteral(": ") + player))
            << gioDefault(type).toStdString();
    EXPECT_FALSE(TranscriptFiles::isVoiceNoteDefault());
    DefaultAppRegistry::install(nullptr);
}

// Becoming the opener of voice notes and giving them back, as the desktop itself reads it.
TEST(GioDefaultAppRegistryTest, MakeAndRestoreThroughGio)
{
    if (qEnvironmentVariableIsSet(childMark))
        GTEST_SKIP();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childMark), QStringLiteral("1"));
    // The desktop's own mimeapps lists (GNOME's and the like) stay out of the way.
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("X-Lumavert-Test"));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), home.filePath(QStringLiteral("etc")));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=GioDefaultAppRegistryTest.InTemporaryFolders") });
    ASSERT_TRUE(child.waitForFinished(90000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("SKIPPED"))) << output.toStdString();
}

} // namespace
} // namespace lumavert
