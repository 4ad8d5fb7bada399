#include "app/styles/IntroStage.h"
#include "app/shell/ShellModule.h"
#include "app/ui/Tokens.h"
#include "platform/fake/FakeLanguageIdentifier.h"
#include "tests/app/ui/UiTestSupport.h"

#include <QTest>

#include "tests/support/OffScreenClocks.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

TEST(IntroStage, TheStepShownFollowsFreezingAndReducedMotion)
{
    struct Case
    {
        int step, delays, frozen;
        bool reduce, snapshot;
        int shown;
    };
    const Case cases[] = {
        { 1, 5, 2, false, false, 2 },
        { 1, 5, 9, false, false, 5 },
        { 0, 5, -1, true, false, 5 },
        { 0, 5, -1, false, true, 5 },
        { 3, 5, -1, false, false, 3 },
        { 0, 0, -1, true, false, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            IntroStage::currentStep(c.step, c.delays, c.frozen, c.reduce, c.snapshot), c.shown)
            << c.step << " " << c.frozen;
}

TEST(IntroStage, WaitsBetweenStepsNeverRunBackwards)
{
    const std::pair<QList<double>, QList<double>> cases[] = {
        { { 0.5, 1.2, 2.0 }, { 0.5, 0.7, 0.8 } },
        { { 0.5, 0.4, 2.0 }, { 0.5, 0.0, 1.6 } },
        { { -1.0, 1.0 }, { 0.0, 2.0 } },
        { {}, {} },
    };
    for (const auto& [delays, waits] : cases) {
        const QList<double> got = IntroStage::waits(delays);
        ASSERT_EQ(got.size(), waits.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], waits[i], 1e-9);
    }
}

TEST(IntroStage, TypingCountsCharactersNotCodeUnits)
{
    EXPECT_NEAR(
        IntroStage::typingInterval(QStringLiteral("twenty characters!!!"), 1.4), 0.07, 1e-9);
    EXPECT_NEAR(IntroStage::typingInterval(QString(), 1.4), 1.4, 1e-9);
    const QString text = QStringLiteral("hi 👋🏽 there");
    EXPECT_EQ(IntroStage::length(text), 10);
    EXPECT_EQ(IntroStage::prefix(text, 4), QStringLiteral("hi 👋🏽"));
    EXPECT_EQ(IntroStage::prefix(text, -2), QString());
}

TEST(IntroStage, ExamplesFollowTheDictationsThenThePreferredLanguages)
{
    FakeLanguageIdentifier identifier;
    identifier.setHypotheses(QStringLiteral("bonjour à tous"), { { QStringLiteral("fr"), 0.9 } });
    identifier.setHypotheses(QStringLiteral("merci beaucoup"), { { QStringLiteral("fr"), 0.9 } });
    identifier.setHypotheses(QStringLiteral("hallo zusammen"), { { QStringLiteral("de"), 0.9 } });
    EXPECT_EQ(IntroStage::exampleLanguage(
                  { QStringLiteral("hallo zusammen"), QStringLiteral("bonjour à tous"),
                      QStringLiteral("merci beaucoup"), QString() },
                  identifier, { QStringLiteral("en-US") }),
        QStringLiteral("fr"));
    EXPECT_EQ(IntroStage::exampleLanguage(
                  {}, identifier, { QStringLiteral("ja-JP"), QStringLiteral("it_IT") }),
        QStringLiteral("it"));
    EXPECT_EQ(IntroStage::exampleLanguage({ QStringLiteral("???") }, identifier, {}),
        QStringLiteral("en"));
}

class IntroViews : public ::testing::Test
{
protected:
    void SetUp() override { sharedStore().setAppearance(AppearanceMode::dark); }
    void TearDown() override
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join(QLatin1Char('\n')).toStdString();
    }
    QmlHarness harness = [] {
        sharedStore();
        return QmlHarness([](QQmlEngine& engine) { ShellModule::prepare(engine); });
    }();
    QQuickItem* load(const char* body)
    {
        QByteArray qml = "import QtQuick\nimport Lumavert.Ui\nimport Lumavert.Styles\n";
        qml += body;
        QQuickItem* root = harness.load(qml);
        EXPECT_NE(root, nullptr) << QmlHarness::messages().join(QLatin1Char('\n')).toStdString();
        return root;
    }
};

TEST_F(IntroViews, AFrozenStoryShowsItsStepAndTheWholeTypingText)
{
    QQuickItem* root = load(R"(IntroSteps {
        width: 300; height: 100
        delays: [0.5, 1, 1.5, 2, 2.5]
        frozenStep: 2
        content: Component {
            TypingText {
                objectName: "typing"
                property int shownStep: parent.step
                fullText: "Hello there"
                running: parent.step >= 1
                frozenStep: 2
            }
        }
    })");
    ASSERT_TRUE(root);
    QQuickItem* typing = harness.find(QStringLiteral("typing"));
    ASSERT_TRUE(typing);
    EXPECT_EQ(typing->property("shownStep").toInt(), 2);
    EXPECT_EQ(typing->property("text").toString(), QStringLiteral("Hello there"));
    root->setProperty("frozenStep", 9);
    harness.settle();
    EXPECT_EQ(typing->property("shownStep").toInt(), 5);
    QObject* clock = root->findChild<QObject*>(QStringLiteral("stepClock"));
    ASSERT_TRUE(clock);
    EXPECT_FALSE(clock->property("running").toBool());
}

TEST_F(IntroViews, TypingTextStartsEmptyAndEmptiesWhenStopped)
{
    QQuickItem* root = load(R"(TypingText { fullText: "abc"; duration: 0.03; running: false })");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->property("text").toString(), QString());
    root->setProperty("running", true);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return root->property("text").toString() == QLatin1String("abc"); }, 2000));
    root->setProperty("running", false);
    EXPECT_EQ(root->property("text").toString(), QString());
}

TEST_F(IntroViews, SpokenLineKeepsTheRoomOfHiddenWordsAndClosesUpCutOnes)
{
    QQuickItem* root = load(R"(SpokenLine {
        width: 400
        segments: [{ text: "so ", isCut: false }, { text: "um ", isCut: true },
                   { text: "we ", isCut: false }, { text: "like ", isCut: true },
                   { text: "ship ", isCut: false }, { text: "it", isCut: false }]
        shown: 3
    })");
    ASSERT_TRUE(root);
    harness.grab();
    QQuickItem* third = harness.find(QStringLiteral("segment_2"));
    QQuickItem* fourth = harness.find(QStringLiteral("segment_3"));
    ASSERT_TRUE(third && fourth);
    const qreal before = fourth->x();
    EXPECT_EQ(fourth->opacity(), 0);
    EXPECT_GT(before, third->x());
    EXPECT_EQ(root->property("Accessible.name").toString(), QString());
    root->setProperty("shown", 6);
    root->setProperty("struck", true);
    harness.grab();
    Tokens& tokens = *Tokens::create(nullptr, nullptr);
    EXPECT_EQ(harness.find(QStringLiteral("segment_1"))
                  ->property("color")
                  .value<QColor>()
                  .name(QColor::HexArgb),
        tokens.aiColor(0.33, 0.85).name(QColor::HexArgb));
    root->setProperty("closed", true);
    harness.grab();
    EXPECT_FALSE(harness.find(QStringLiteral("segment_1"))->isVisible());
    EXPECT_LT(third->x(), before) << "the line closes up";
}

TEST_F(IntroViews, VoiceWaveColoursItsBarsAlongTheGradient)
{
    Tokens& tokens = *Tokens::create(nullptr, nullptr);
    QQuickItem* root
        = load(R"(Row { VoiceWave { bars: 1 } VoiceWave { objectName: "five"; bars: 5 } })");
    ASSERT_TRUE(root);
    EXPECT_EQ(harness.find(QStringLiteral("bar_0"))->property("color").value<QColor>(),
        tokens.aiColor(0, 1));
    QQuickItem* five = harness.find(QStringLiteral("five"));
    for (int i = 0; i < 5; ++i) {
        QQuickItem* bar = harness.findIn(five, QStringLiteral("bar_%1").arg(i));
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->property("color").value<QColor>(), tokens.aiColor(i * 0.25, 1)) << i;
        EXPECT_EQ(bar->height(), 6) << "flat while not live";
    }
}

TEST_F(IntroViews, ALiveVoiceWaveTicksOnlyWhileItsWindowIsOnScreen)
{
    QQuickItem* root = load(R"(VoiceWave { live: true })");
    ASSERT_TRUE(root);
    test::expectClockRunsOnlyOnScreen(harness.window(), *root, QStringLiteral("waveClock"));
}

} // namespace
} // namespace lumavert
