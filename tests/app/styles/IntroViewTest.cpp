#include "app/shell/ShellModule.h"
#include "app/styles/FeatureIntroModel.h"
#include "app/styles/ListeningSignal.h"
#include "app/ui/AppearanceMode.h"
#include "core/foundation/IntroExamples.h"
#include "core/foundation/IntroState.h"
#include "core/foundation/SettingsStore.h"
#include "platform/LanguageIdentifier.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeLanguageIdentifier.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/OffScreenClocks.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFont>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// Every intro kind drawn as its story, as its line and with its practice sheet, light and dark,
// with no QML warning. With LUMAVERT_SCREENSHOT_DIR set, each is saved there.
class IntroViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        SettingsStore().setHotkeyKey(HotkeyKey::rightControl);
        LanguageIdentifier::install(std::make_shared<FakeLanguageIdentifier>());
    }
    void TearDown() override
    {
        sharedStore().setAppearance(AppearanceMode::system);
        LanguageIdentifier::install(nullptr);
        UserDefaultsBackend::install(nullptr);
    }

    static QmlHarness harness()
    {
        sharedStore();
        return QmlHarness(
            [](QQmlEngine& engine) { ShellModule::prepare(engine); }, QSize(760, 560));
    }
    static void save(QmlHarness& h, const QString& name, AppearanceMode mode)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        h.grab().save(QDir(shots).filePath(
            QStringLiteral("intro-%1-%2.png").arg(name, AppearanceModes::rawValue(mode))));
    }
};

TEST_F(IntroViewTest, EveryKindDrawsItsStoryLineAndPractice)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        for (IntroKind kind : kAllIntroKinds) {
            const QString name = IntroKinds::rawValue(kind);
            SCOPED_TRACE(name.toStdString() + " " + AppearanceModes::rawValue(mode).toStdString());
            IntroState().unhide(name);
            UserDefaults::standard()->remove(QStringLiteral("introPlayed"));
            auto h = harness();
            QQuickItem* root = h.load("import QtQuick\nimport Lumavert.Ui\nimport Lumavert.Styles\n"
                                      "Rectangle { anchors.fill: parent; color: Tokens.canvas\n"
                                      "FeatureIntro { objectName: 'intro'; x: 20; y: 20;"
                                      " width: parent.width - 40; snapshotMode: true; kind: '"
                + name.toUtf8() + "'; ownTry: " + (IntroKinds::pageOwnsTry(kind) ? "true" : "false")
                + " } }\n");
            ASSERT_TRUE(root) << QmlHarness::messages().join('\n').toStdString();
            auto* intro = h.find("intro");
            ASSERT_TRUE(intro);
            EXPECT_EQ(intro->property("phase").toString(), "stage");
            save(h, name + "-story", mode);

            QMetaObject::invokeMethod(intro, "fold");
            ASSERT_TRUE(h.waitForBehaviors());
            EXPECT_EQ(IntroState().mode(name), IntroState::Mode::line);
            auto* headline = h.find("introHeadline");
            ASSERT_TRUE(headline);
            EXPECT_EQ(headline->property("text").toString(), IntroKinds::headline(kind));
            save(h, name + "-line", mode);

            auto* model = intro->property("model").value<FeatureIntroModel*>();
            ASSERT_TRUE(model);
            model->tryIt();
            h.settle();
            EXPECT_EQ(model->practiceOpen(), !IntroKinds::pageOwnsTry(kind));
            if (model->practiceOpen()) {
                auto* sheet = h.find<QObject>("practiceSheet");
                ASSERT_TRUE(sheet);
                // Drawn once its opening motion is over.
                ASSERT_TRUE(test::spinUntil([&] { return sheet->property("opened").toBool(); }));
                ASSERT_TRUE(h.waitForBehaviors());
                auto* say = h.find("practiceSay");
                ASSERT_TRUE(say);
                EXPECT_TRUE(say->property("text").toString().contains(model->practice()->say));
                save(h, name + "-practice", mode);
                model->closePractice();
            }
            EXPECT_TRUE(QmlHarness::messages().isEmpty())
                << QmlHarness::messages().join('\n').toStdString();
        }
        auto h = harness();
        ASSERT_TRUE(h.load("import QtQuick\nimport Lumavert.Styles\n"
                           "IntroSheet { kind: 'drafts'; snapshotMode: true }\n"));
        EXPECT_TRUE(h.find("gotIt"));
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
        save(h, "drafts-sheet", mode);
    }
}

// Each kind plays its own story, and a still picture of it is its last step: the closing words.
TEST_F(IntroViewTest, EveryKindPlaysItsOwnStoryToItsClosingWords)
{
    struct Case
    {
        const char* kind;
        const char* story;
        const char* endWords;
    };
    const Case cases[] = {
        { "dictation", "dictationStory", "dictationEndWords" },
        { "style", "styleStory", "styleEndWords" },
        { "dictionary", "dictionaryStory", "dictionaryEndWords" },
        { "snippets", "snippetsStory", "snippetsEndWords" },
        { "writingTools", "writingToolsStory", "writingToolsEndWords" },
        { "meetings", "meetingsStory", "meetingsEndWords" },
        { "transcribe", "transcribeStory", "transcribeEndWords" },
        { "drafts", nullptr, "draftsEndWords" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto h = harness();
        ASSERT_TRUE(h.load(QByteArray("import QtQuick\nimport Lumavert.Styles\n"
                                      "FeatureIntro { width: 720; snapshotMode: true; forcedMode: "
                                      "'play'; kind: '")
            + c.kind + "' }\n"))
            << QmlHarness::messages().join('\n').toStdString();
        if (c.story) {
            EXPECT_TRUE(h.find(QString::fromLatin1(c.story)));
        }
        QQuickItem* end = h.find(QString::fromLatin1(c.endWords));
        ASSERT_TRUE(end);
        EXPECT_TRUE(end->isVisible());
        EXPECT_DOUBLE_EQ(end->opacity(), 1.0);
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }
}

// The dictation story's steps, for the English example's four spoken pieces: they come one by
// one, the cut ones are struck and then closed up, and the clean sentence lands after that.
TEST_F(IntroViewTest, TheDictationStoryMovesThroughItsSteps)
{
    struct Case
    {
        int step;
        int shownPieces;
        bool struck;
        bool closed;
        bool landed;
        bool ended;
    };
    const Case cases[] = {
        { 0, 0, false, false, false, false },
        { 2, 1, false, false, false, false },
        { 5, 4, false, false, false, false },
        { 6, 4, true, false, false, false },
        { 7, 4, true, true, false, false },
        { 8, 4, true, true, true, false },
        { 9, 4, true, true, true, true },
    };
    const IntroExampleSet& english = IntroExamples::set(QStringLiteral("en"));
    ASSERT_EQ(english.dictation.spoken.size(), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        auto h = harness();
        QQuickItem* root = h.load(QByteArray("import QtQuick\nimport Lumavert.Styles\n"
                                             "import Lumavert.App\n"
                                             "Item { width: 720; height: 200\n"
                                             "FeatureIntroModel { id: intro; kind: 'dictation' }\n"
                                             "DictationStory { anchors.fill: parent; frozenStep: ")
            + QByteArray::number(c.step)
            + "; segments: intro.dictationSegments; delays: intro.dictationDelays;"
              " cleanText: intro.storyText; headline: intro.headline } }\n");
        ASSERT_TRUE(root) << QmlHarness::messages().join('\n').toStdString();
        ASSERT_TRUE(h.waitForBehaviors());
        int shown = 0;
        for (int i = 0; i < 4; ++i) {
            QQuickItem* piece = h.find(QStringLiteral("segment_%1").arg(i));
            ASSERT_TRUE(piece);
            shown += piece->opacity() > 0.5 ? 1 : 0;
            const bool cut = piece->property("cut").toBool();
            if (cut) {
                EXPECT_EQ(piece->property("font").value<QFont>().strikeOut(), c.struck) << i;
                EXPECT_EQ(piece->isVisible(), !c.closed) << i;
            }
        }
        EXPECT_EQ(shown, c.shownPieces);
        EXPECT_EQ(h.find(QStringLiteral("landedCard"))->opacity() > 0.5, c.landed);
        EXPECT_EQ(h.find(QStringLiteral("dictationEndWords"))->opacity() > 0.5, c.ended);
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }
}

// The practice sheet shows that a dictation is listening, and only then.
TEST_F(IntroViewTest, ThePracticeSheetFollowsTheListeningSignal)
{
    auto h = harness();
    ASSERT_TRUE(h.load("import QtQuick\nimport Lumavert.Styles\n"
                       "FeatureIntro { objectName: 'intro'; width: 700; kind: 'style';"
                       " snapshotMode: true }\n"))
        << QmlHarness::messages().join('\n').toStdString();
    auto* model = h.find("intro")->property("model").value<FeatureIntroModel*>();
    // Made when first asked for: a page's first frame does not wait for it.
    EXPECT_EQ(h.find<QObject>(QStringLiteral("practiceSheet")), nullptr);
    model->tryIt();
    h.settle();
    QQuickItem* listening = h.find(QStringLiteral("practiceListening"));
    ASSERT_TRUE(listening);
    for (bool live : { true, false, true }) {
        ListeningSignal::shared().setLive(live);
        ASSERT_TRUE(h.waitForBehaviors());
        EXPECT_EQ(listening->opacity() > 0.5, live);
        if (live)
            save(h, QStringLiteral("practice-listening"), AppearanceMode::system);
    }
    ListeningSignal::shared().setLive(false);
    model->closePractice();
}

// The pages that open on a playing story: when it ends, nothing below it moves (the pointer
// may be there); it is recorded as played, so the page opens on the headline line next time.
TEST_F(IntroViewTest, AStoryThatEndsKeepsThePageBelowItInPlace)
{
    for (const char* kind : { "dictation", "snippets", "transcribe" }) {
        SCOPED_TRACE(kind);
        UserDefaults::standard()->remove(QStringLiteral("introPlayed"));
        const QByteArray page
            = QByteArray("import QtQuick\nimport Lumavert.Styles\n"
                         "Column { width: 720\n"
                         "FeatureIntro { objectName: 'intro'; width: 720; kind: '")
            + kind + "' }\nRectangle { objectName: 'below'; width: 720; height: 40 } }\n";
        {
            auto h = harness();
            ASSERT_TRUE(h.load(page)) << QmlHarness::messages().join('\n').toStdString();
            ASSERT_TRUE(h.waitForBehaviors());
            QQuickItem* below = h.find("below");
            ASSERT_TRUE(below);
            // Read from drawn frames: positioners lay out as a frame is made.
            h.grab();
            const double before = below->mapToScene(QPointF(0, 0)).y();
            auto* clock = h.find<QObject>("storyClock");
            ASSERT_TRUE(clock);
            QMetaObject::invokeMethod(clock, "triggered");
            ASSERT_TRUE(h.waitForBehaviors());
            h.grab();
            EXPECT_EQ(below->mapToScene(QPointF(0, 0)).y(), before);
            EXPECT_EQ(h.find("intro")->property("phase").toString().toStdString(), "stage");
            EXPECT_EQ(IntroState().mode(QString::fromLatin1(kind)), IntroState::Mode::line);
        }
        auto h = harness();
        ASSERT_TRUE(h.load(page));
        EXPECT_EQ(h.find("intro")->property("phase").toString().toStdString(), "line");
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }
}

// A story whose window is put away mid-play stops there, is not counted as played, and starts
// over when the window is back.
TEST_F(IntroViewTest, AStoryPutAwayWithItsWindowStartsOverOnItsReturn)
{
    struct Away
    {
        const char* what;
        void (*apply)(QQuickWindow&);
    };
    const Away aways[] = {
        { "hidden", [](QQuickWindow& w) { w.hide(); } },
        { "minimized", [](QQuickWindow& w) { w.showMinimized(); } },
    };
    for (const Away& away : aways) {
        SCOPED_TRACE(away.what);
        UserDefaults::standard()->remove(QStringLiteral("introPlayed"));
        auto h = harness();
        ASSERT_TRUE(h.load("import QtQuick\nimport Lumavert.Styles\n"
                           "FeatureIntro { objectName: 'intro'; width: 720; kind: 'dictation' }\n"))
            << QmlHarness::messages().join('\n').toStdString();
        ASSERT_TRUE(h.find<QObject>("storyClock"));
        away.apply(h.window());
        h.settle();
        EXPECT_FALSE(h.find("intro")->property("onScreen").toBool());
        // The story's items go at the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(test::runningClocks(h.window()), "");
        EXPECT_EQ(IntroState().mode(QStringLiteral("dictation")), IntroState::Mode::play);
        h.window().showNormal();
        h.settle();
        auto* clock = h.find<QObject>("storyClock");
        ASSERT_TRUE(clock);
        EXPECT_TRUE(clock->property("running").toBool());
        EXPECT_EQ(h.find("intro")->property("phase").toString().toStdString(), "stage");
    }
}

TEST_F(IntroViewTest, HidingTheIntroStoresItAndCollapsesIt)
{
    auto h = harness();
    ASSERT_TRUE(h.load(
        "import QtQuick\nimport Lumavert.Styles\n"
        "FeatureIntro { objectName: 'intro'; width: 700; kind: 'style'; snapshotMode: true }\n"))
        << QmlHarness::messages().join('\n').toStdString();
    auto* intro = h.find("intro");
    ASSERT_TRUE(intro);
    QMetaObject::invokeMethod(intro, "hideNow");
    h.settle();
    EXPECT_EQ(IntroState().mode("style"), IntroState::Mode::hidden);
    EXPECT_FALSE(intro->isVisible());
}

} // namespace
} // namespace lumavert
