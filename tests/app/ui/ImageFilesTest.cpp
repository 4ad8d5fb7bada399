#include "app/ui/ImageFiles.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace lumavert {
namespace {

// The image-format plugins this process has mapped, by file name.
QStringList mappedPlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return { QStringLiteral("(no maps)") };
    QStringList plugins;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype at = line.indexOf("/imageformats/");
        const QString name = QString::fromUtf8(line.mid(at + 14));
        if (at >= 0 && !plugins.contains(name))
            plugins << name;
    }
    return plugins;
}

// A PNG's size from its header, read without any image handler.
QSize pngSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(24);
    if (head.size() < 24 || !head.mid(12, 4).startsWith("IHDR"))
        return {};
    const auto word = [&](int at) {
        return int(quint8(head[at]) << 24 | quint8(head[at + 1]) << 16 | quint8(head[at + 2]) << 8
            | quint8(head[at + 3]));
    };
    return { word(16), word(20) };
}

// Each read runs in a process of its own: a plugin, once loaded, stays mapped for good.
void readsInAFreshProcess(
    const QString& path, const QSize& scaledSize, const QSize& expected, const QStringList& allowed)
{
    const QImage image = ImageFiles::read(path, scaledSize);
    QStringList extra;
    for (const QString& plugin : mappedPlugins())
        if (!allowed.contains(plugin))
            extra << plugin;
    if (image.size() != expected || !extra.isEmpty()) {
        fprintf(stderr, "size %dx%d, plugins loaded: %s\n", image.width(), image.height(),
            qPrintable(extra.join(QStringLiteral(", "))));
        std::exit(1);
    }
    std::exit(0);
}

TEST(ImageFiles, ReadsByTheSuffixWithoutLoadingEveryImagePlugin)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* path;
        QSize scaledSize;
        QSize expected;
        QStringList allowed;
    };
    const QString brand = QStringLiteral(":/lumavert/Brand/lumavert-pencil.png");
    // Nothing here may read an image before the cases: the process each case runs in starts
    // this test over.
    const QSize brandSize = pngSize(brand);
    ASSERT_FALSE(brandSize.isEmpty());
    const Case cases[] = {
        // Qt's own handler reads a PNG: no plugin at all.
        { ":/lumavert/Brand/lumavert-pencil.png", {}, brandSize, {} },
        // A scalable image takes the size asked for, through its own plugin alone.
        { ":/lumavert/icons/pencil.and.scribble.svg", { 40, 30 }, { 40, 30 },
            { QStringLiteral("libqsvg.so") } },
    };
    for (const Case& c : cases)
        EXPECT_EXIT(
            readsInAFreshProcess(QString::fromLatin1(c.path), c.scaledSize, c.expected, c.allowed),
            ::testing::ExitedWithCode(0), "")
            << c.path;
}

TEST(ImageFiles, AFileWhoseSuffixLiesIsStillReadAndNoFileIsNot)
{
    QTemporaryDir dir;
    const QString brand = QStringLiteral(":/lumavert/Brand/lumavert-pencil.png");
    const QString lying = dir.filePath(QStringLiteral("pencil.jpg"));
    ASSERT_TRUE(QFile::copy(brand, lying));
    EXPECT_EQ(ImageFiles::read(lying).size(), pngSize(brand));
    EXPECT_TRUE(ImageFiles::read(dir.filePath(QStringLiteral("missing.png"))).isNull());
    EXPECT_TRUE(ImageFiles::read(dir.path()).isNull());
}

} // namespace
} // namespace lumavert
