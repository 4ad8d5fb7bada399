#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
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
    // An installed program has no source folder to fall back on for the core's data.
    EXPECT_TRUE(QFileInfo(
        prefix.filePath(QStringLiteral("share/lumavert/LumavertCore_LumavertCore.bundle")))
                    .isDir());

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

// The value of one `set(NAME "...")` of the build's package configuration.
QString packageSetting(const QString& name)
{
    QFile file(QStringLiteral(LUMAVERT_BUILD_DIR "/CPackConfig.cmake"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpression line(
        QStringLiteral(R"re(set\(%1 "([^"]*)"\))re").arg(QRegularExpression::escape(name)));
    return line.match(QString::fromUtf8(file.readAll())).captured(1);
}

QSet<QString> packageNames(const QString& relations)
{
    QSet<QString> names;
    for (const QString& relation : relations.split(u',', Qt::SkipEmptyParts))
        names.insert(relation.trimmed().section(u' ', 0, 0));
    return names;
}

// The Debian package that installed a file, or an empty string.
QString owner(const QString& path)
{
    const Finished search = run(QStringLiteral("dpkg"), { QStringLiteral("-S"), path });
    if (search.exitCode != 0)
        return {};
    return search.output.section(u':', 0, 0).trimmed();
}

TEST(Install, ThePackageAsksForWhatTheAppLoadsAtRunTime)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg")).isEmpty())
        GTEST_SKIP() << "not a Debian system";
    const QSet<QString> depends
        = packageNames(packageSetting(QStringLiteral("CPACK_DEBIAN_PACKAGE_DEPENDS")));
    const QSet<QString> recommends
        = packageNames(packageSetting(QStringLiteral("CPACK_DEBIAN_PACKAGE_RECOMMENDS")));
    ASSERT_FALSE(depends.isEmpty());

    // Every Qt module a view imports: without it the window never shows.
    const QRegularExpression import(
        QStringLiteral(R"(^\s*import\s+(Qt[\w.]*))"), QRegularExpression::MultilineOption);
    QSet<QString> modules;
    QDirIterator views(QStringLiteral(LUMAVERT_SOURCE_DIR "/app"), { QStringLiteral("*.qml") },
        QDir::Files, QDirIterator::Subdirectories);
    while (views.hasNext()) {
        QFile view(views.next());
        ASSERT_TRUE(view.open(QIODevice::ReadOnly));
        for (auto match = import.globalMatch(QString::fromUtf8(view.readAll())); match.hasNext();)
            modules.insert(match.next().captured(1));
    }
    ASSERT_TRUE(modules.contains(QStringLiteral("QtQuick")));
    const QString qml = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
    for (const QString& module : modules) {
        const QString folder
            = qml + u'/' + QString(module).replace(u'.', u'/') + QStringLiteral("/qmldir");
        const QString package = owner(folder);
        EXPECT_TRUE(depends.contains(package))
            << module.toStdString() << " comes from " << package.toStdString();
    }

    // Opened or run only when a feature is used, so no link names them.
    const QString libraries = QLibraryInfo::path(QLibraryInfo::LibrariesPath);
    const QStringList loaded = {
        libraries + QStringLiteral("/libpocketsphinx.so.3"),
        QStringLiteral("/usr/share/pocketsphinx/model/en-us/en-us"),
        libraries + QStringLiteral("/libenchant-2.so.2"),
        libraries + QStringLiteral("/libcld2.so.0"),
        libraries + QStringLiteral("/libtesseract.so.5"),
        QStringLiteral("/usr/share/tesseract-ocr/5/tessdata/eng.traineddata"),
        libraries + QStringLiteral("/libecal-2.0.so.2"),
        libraries + QStringLiteral("/libebook-1.2.so.21"),
        QStringLiteral("/usr/bin/ffmpeg"),
        QStringLiteral("/usr/bin/bwrap"),
        QStringLiteral("/usr/bin/unrtf"),
        QStringLiteral("/usr/bin/antiword"),
        QStringLiteral("/usr/bin/espeak-ng"),
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats/libqsvg.so"),
        QStringLiteral("/usr/share/fonts/opentype/inter/Inter-Regular.otf"),
        QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"),
    };
    for (const QString& path : loaded) {
        if (!QFileInfo::exists(path))
            continue;
        const QString package = owner(QFileInfo(path).canonicalFilePath());
        EXPECT_TRUE(depends.contains(package) || recommends.contains(package))
            << path.toStdString() << " comes from " << package.toStdString();
    }
}

TEST(Install, TheAppStreamDataNamesTheReleaseThePageAndAPicture)
{
    QFile file(QStringLiteral(LUMAVERT_BUILD_DIR "/app/shell/ai.lumavert.mac.metainfo.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(text.contains(u'@')) << "a value left unconfigured";
    const QString version = packageSetting(QStringLiteral("CPACK_PACKAGE_VERSION"));
    ASSERT_FALSE(version.isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("<release version=\"%1\" date=\"").arg(version)));
    EXPECT_TRUE(text.contains(QStringLiteral("<url type=\"homepage\">https://")));
    EXPECT_TRUE(text.contains(QStringLiteral("<screenshot type=\"default\">")));
}

} // namespace
