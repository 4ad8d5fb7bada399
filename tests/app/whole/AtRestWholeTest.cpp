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
    // The native menus' QML module only comes with a menu that opens.
    for (const char* engine : { "libtesseract", "libpocketsphinx", "libsphinxbase", "libenchant",
             "libqtlabsplatformplugin" })
        EXPECT_FALSE(maps.contains(engine)) << engine;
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
