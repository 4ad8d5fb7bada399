#include "tests/app/whole/WholeAppTest.h"

#include <QFile>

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

} // namespace
} // namespace lumavert::test
