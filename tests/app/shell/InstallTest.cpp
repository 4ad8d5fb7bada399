#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Finished
{
    int exitCode = -1;
    QString output;
};

Finished run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return {};
    return { process.exitCode(), QString::fromUtf8(process.readAll()) };
}

// The main group of a desktop entry, as key → value.
QHash<QString, QString> desktopEntry(const QString& path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool main = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            main = line == u"[Desktop Entry]";
        } else if (main && line.contains(u'=')) {
            const qsizetype equals = line.indexOf(u'=');
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
    }
    return keys;
}

TEST(Install, PutsTheProgramItsDesktopEntryIconAndAppStreamData)
{
    QTemporaryDir prefix;
    // The install writes its manifest into the build, which the session's user may only read
    // (root builds it in CI): a copy of the build's install script writes it here instead.
    QTemporaryDir build;
    QFile script(QStringLiteral(LUMAVERT_BUILD_DIR "/cmake_install.cmake"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QByteArray text = script.readAll();
    const QByteArray manifest = "file(WRITE \"" LUMAVERT_BUILD_DIR "/${CMAKE_INSTALL_MANIFEST}\"";
    ASSERT_TRUE(text.contains(manifest));
    text.replace(
        manifest, "file(WRITE \"" + build.path().toUtf8() + "/${CMAKE_INSTALL_MANIFEST}\"");
    QFile copy(build.filePath(QStringLiteral("cmake_install.cmake")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(text);
    copy.close();
    const Finished install = run(QStringLiteral("cmake"),
        { QStringLiteral("--install"), build.path(), QStringLiteral("--prefix"), prefix.path() });
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();

    const QFileInfo program(prefix.filePath(QStringLiteral("bin/lumavert")));
    EXPECT_TRUE(program.isExecutable());

    // Named after the application's desktop-file name, which is also how links find it.
    const auto entry = desktopEntry(
        prefix.filePath(QStringLiteral("share/applications/ai.lumavert.mac.desktop")));
    ASSERT_FALSE(entry.isEmpty());
    EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    const QStringList exec = entry.value(QStringLiteral("Exec")).split(u' ');
    ASSERT_EQ(exec.size(), 2);
    EXPECT_EQ(prefix.filePath(QStringLiteral("bin/") + exec.at(0)), program.filePath());
    // One invocation for any number of URLs or files: the running instance gets them all.
    EXPECT_EQ(exec.at(1), QStringLiteral("%U"));
    EXPECT_TRUE(entry.value(QStringLiteral("MimeType"))
                    .split(u';', Qt::SkipEmptyParts)
                    .contains(QStringLiteral("x-scheme-handler/lumavertmac")));
    const QString icon = entry.value(QStringLiteral("Icon"));
    EXPECT_TRUE(QFile::exists(
        prefix.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(icon))))
        << icon.toStdString();

    const QString metainfo
        = prefix.filePath(QStringLiteral("share/metainfo/ai.lumavert.mac.metainfo.xml"));
    QFile metainfoFile(metainfo);
    ASSERT_TRUE(metainfoFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(metainfoFile.readAll().contains(
        "<launchable type=\"desktop-id\">ai.lumavert.mac.desktop</launchable>"));
    if (!QStandardPaths::findExecutable(QStringLiteral("appstreamcli")).isEmpty()) {
        const Finished validate = run(QStringLiteral("appstreamcli"),
            { QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo });
        EXPECT_EQ(validate.exitCode, 0) << validate.output.toStdString();
    }
}

} // namespace
