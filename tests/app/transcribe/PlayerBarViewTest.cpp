#include "app/transcribe/PlayerBar.h"
#include "app/transcribe/TranscriptPlayer.h"
#include "app/transcribe/qml/TranscribeModule.h"
#include "app/ui/AppearanceMode.h"
#include "tests/app/transcribe/KeptAudioFixture.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/QmlHarness.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

// The bar offscreen, light and dark, with no QML warning; with LUMAVERT_SCREENSHOT_DIR set each
// state is saved for a person to look at.
class PlayerBarViewTest : public KeptAudioFixture
{
protected:
    void TearDown() override { sharedStore().setAppearance(AppearanceMode::system); }

    std::unique_ptr<TranscriptPlayer> player(bool withAudio, double duration = 125)
    {
        const Meeting meeting
            = saved(item(Meeting::Kind::voiceMessage, Meeting::Status::ready(), duration));
        if (withAudio)
            put(meeting, QStringLiteral("audio.m4a"));
        return std::make_unique<TranscriptPlayer>(meeting.id, playerServices());
    }
    static QmlHarness harness()
    {
        sharedStore();
        return QmlHarness(
            [](QQmlEngine& engine) { TranscribeModule::prepare(engine); }, QSize(520, 110));
    }
    static QQuickItem* load(QmlHarness& h, TranscriptPlayer* audio, bool removed)
    {
        h.engine().rootContext()->setContextProperty(QStringLiteral("audioPlayer"), audio);
        QQuickItem* root = h.load(QByteArray("import QtQuick\nimport Lumavert.Ui\n"
                                             "import Lumavert.Transcribe\n"
                                             "Rectangle { width: 520; height: 110\n"
                                             "  color: Tokens.canvas\n"
                                             "  PlayerBar { objectName: 'bar'; x: 20; y: 20;"
                                             "    width: 480; player: audioPlayer; removed: ")
            + (removed ? "true" : "false") + " }\n}\n");
        if (!root)
            ADD_FAILURE() << QmlHarness::messages().join('\n').toStdString();
        return root;
    }
    static void save(QmlHarness& h, const QString& name)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        h.waitForBehaviors();
        h.grab().save(QDir(shots).filePath(QStringLiteral("player-bar-%1.png").arg(name)));
    }
    static QString textOf(QmlHarness& h, const char* name)
    {
        auto* item = h.find(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QString();
    }
    static bool shown(QmlHarness& h, const char* name)
    {
        auto* item = h.find(QString::fromLatin1(name));
        return item && item->isVisible();
    }
    static QPoint at(QQuickItem* item, double share)
    {
        return item->mapToScene(QPointF(item->width() * share, item->height() / 2)).toPoint();
    }
};

TEST_F(PlayerBarViewTest, DrawsBothStatesInBothAppearances)
{
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        const QString look = AppearanceModes::rawValue(mode);
        {
            auto audio = player(true);
            audio->seek(40);
            auto h = harness();
            ASSERT_TRUE(load(h, audio.get(), false));
            EXPECT_TRUE(shown(h, "controls"));
            EXPECT_FALSE(shown(h, "missing"));
            EXPECT_EQ(textOf(h, "time"), QStringLiteral("0:40"));
            EXPECT_EQ(textOf(h, "length"), QStringLiteral("2:05"));
            EXPECT_EQ(textOf(h, "speed"), QStringLiteral("1×"));
            auto* scrubber = h.find(QStringLiteral("scrubber"));
            ASSERT_TRUE(scrubber);
            EXPECT_GT(scrubber->width(), 200) << "the scrubber takes the width left";
            auto* knob = h.find(QStringLiteral("knob"));
            ASSERT_TRUE(knob);
            EXPECT_NEAR(knob->x(), scrubber->width() * 40 / 125 - 6, 0.5);
            save(h, QStringLiteral("playing-") + look);
            EXPECT_TRUE(QmlHarness::messages().isEmpty())
                << QmlHarness::messages().join('\n').toStdString();
        }
        for (const bool removed : { false, true }) {
            auto audio = player(false);
            auto h = harness();
            ASSERT_TRUE(load(h, audio.get(), removed));
            EXPECT_FALSE(shown(h, "controls"));
            EXPECT_TRUE(shown(h, "missing"));
            save(h, (removed ? QStringLiteral("deleted-") : QStringLiteral("missing-")) + look);
            EXPECT_TRUE(QmlHarness::messages().isEmpty())
                << QmlHarness::messages().join('\n').toStdString();
        }
    }
}

TEST_F(PlayerBarViewTest, AClickOnTheScrubberSeeksThere)
{
    auto audio = player(true, 100);
    auto h = harness();
    ASSERT_TRUE(load(h, audio.get(), false));
    auto* scrubber = h.find(QStringLiteral("scrubber"));
    ASSERT_TRUE(scrubber);
    QTest::mouseClick(&h.window(), Qt::LeftButton, {}, at(scrubber, 0.75));
    EXPECT_NEAR(audio->time(), 75, 1);
    EXPECT_FALSE(audio->playing()) << "a seek while paused stays paused";
    EXPECT_EQ(textOf(h, "time"), PlayerBar::timeText(audio->time()));
}

TEST_F(PlayerBarViewTest, TheButtonAndTheSpaceKeyTogglePlayback)
{
    auto audio = player(true, 100);
    auto h = harness();
    ASSERT_TRUE(load(h, audio.get(), false));
    auto* button = h.find(QStringLiteral("playPause"));
    ASSERT_TRUE(button);
    QTest::mouseClick(&h.window(), Qt::LeftButton, {}, at(button, 0.5));
    EXPECT_TRUE(audio->playing());
    h.window().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&h.window()));
    QTest::keyClick(&h.window(), Qt::Key_Space);
    EXPECT_FALSE(audio->playing());
    QTest::keyClick(&h.window(), Qt::Key_Space);
    EXPECT_TRUE(audio->playing());
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

TEST_F(PlayerBarViewTest, TheSpeedMenuOffersFourSpeedsAndSetsOne)
{
    auto audio = player(true, 100);
    auto h = harness();
    ASSERT_TRUE(load(h, audio.get(), false));
    auto* speed = h.find(QStringLiteral("speed"));
    ASSERT_TRUE(speed);
    QTest::mouseClick(&h.window(), Qt::LeftButton, {}, at(speed, 0.5));
    h.settle();
    auto* menu = h.root()->findChild<QObject*>(QStringLiteral("speedMenu"));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(spinUntil([&] { return menu->property("opened").toBool(); }, 3000));
    QStringList titles;
    for (int i = 0; i < 4; ++i) {
        auto* entry = menu->findChild<QQuickItem*>(QStringLiteral("speed%1").arg(i));
        ASSERT_TRUE(entry) << i;
        titles.append(entry->property("text").toString());
    }
    EXPECT_EQ(titles, (QStringList { "1×", "1.25×", "1.5×", "2×" }));
    auto* entry = menu->findChild<QQuickItem*>(QStringLiteral("speed2"));
    QTest::mouseClick(&h.window(), Qt::LeftButton, {}, at(entry, 0.5));
    EXPECT_EQ(audio->rate(), 1.5f);
    EXPECT_FALSE(audio->playing()) << "a speed chosen while paused waits for the play";
    EXPECT_EQ(textOf(h, "speed"), QStringLiteral("1.5×"));
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

} // namespace
} // namespace lumavert::test
