#include "tests/app/whole/WholeAppTest.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

QByteArray mapsOf(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

// The heaps glibc made for threads: each is an anonymous mapping on a 64 MiB boundary, the part
// in use readable and writable, the rest of the 64 MiB reserved behind it.
int threadHeaps(const QByteArray& maps)
{
    constexpr quint64 heapSpan = quint64(64) << 20;
    int heaps = 0;
    quint64 heapStart = 0;
    bool open = false;
    for (const QByteArray& line : maps.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 5 || fields[4] != "0")
            continue; // a file's mapping, or a named one ([heap], [stack])
        const QList<QByteArray> range = fields[0].split('-');
        if (range.size() != 2)
            continue;
        const quint64 start = range[0].toULongLong(nullptr, 16);
        const quint64 end = range[1].toULongLong(nullptr, 16);
        if (fields[1].startsWith("rw") && start % heapSpan == 0) {
            heapStart = start;
            open = true;
        } else if (open && fields[1] == "---p" && end == heapStart + heapSpan) {
            ++heaps;
            open = false;
        } else {
            open = false;
        }
    }
    return heaps;
}

using AtRestWholeTest = WholeAppTest;

// Started as at login and left alone: the ordinary-word lists come from their mapped file once
// they are warmed up, and the engines of features nobody opened are not in the process.
TEST_F(AtRestWholeTest, HoldsTheWordListsMappedAndNoEngineOfAnUnopenedFeature)
{
    auto app = launch({ QStringLiteral("--login-item") });
    ASSERT_TRUE(app->waitUntilReady()) << app->log().toStdString();
    EXPECT_TRUE(spinUntil([&] { return mapsOf(app->pid()).contains("/ordinary-words-"); }, 30000))
        << "the word lists were not mapped";
    const QByteArray maps = mapsOf(app->pid());
    // The native menus' QML module only comes with a menu that opens; TLS with the first request.
    for (const char* engine : { "libtesseract", "libpocketsphinx", "libsphinxbase", "libenchant",
             "libcld2", "libqtlabsplatformplugin", "libssl.so", "libcrypto.so" })
        EXPECT_FALSE(maps.contains(engine)) << engine;
    // The threads share one heap besides the main thread's, rather than one each.
    EXPECT_LE(threadHeaps(maps), 1);
    // The panels made ahead hold an editor, which is checked for spelling only once it shows,
    // and a menu, made only once it opens.
    ASSERT_TRUE(app->waitForLog(QStringLiteral("start-up: the floating panels are made"), 30000))
        << app->log().toStdString();
    const QByteArray made = mapsOf(app->pid());
    for (const char* library : { "libenchant", "libqtlabsplatformplugin" })
        EXPECT_FALSE(made.contains(library)) << library;
    EXPECT_TRUE(app->quit());
}

// Opened by a person with nothing dictated yet: the empty History page draws the brand mark. Qt
// loads every image-format plugin, for good, to guess the format of an image read without one.
TEST_F(AtRestWholeTest, TheFirstWindowDrawsItsImagesWithoutEveryImagePlugin)
{
    // As a person starts it: the main window opens.
    auto app = std::make_unique<LumavertProcess>(*m_home);
    ASSERT_TRUE(app->waitForLog(QStringLiteral("start-up: main window drawn"), 60000))
        << app->log().toStdString();
    // The page's first frames come a little after the window's.
    spinUntil([] { return false; }, 1500);
    QStringList plugins;
    for (const QByteArray& line : mapsOf(app->pid()).split('\n'))
        if (const qsizetype at = line.indexOf("/imageformats/"); at >= 0)
            plugins << QString::fromUtf8(line.mid(at + 14));
    plugins.removeDuplicates();
    EXPECT_TRUE(plugins.isEmpty()) << plugins.join(u' ').toStdString();
    EXPECT_TRUE(app->quit());
}

} // namespace
} // namespace lumavert::test
