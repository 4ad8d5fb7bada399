#include "app/pill/RecordingWaveformView.h"
#include "app/transcribe/TranscribeStage.h"
#include "app/transcribe/qml/TranscribeModule.h"
#include "app/ui/AppearanceMode.h"
#include "platform/fake/FakeClock.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/QmlHarness.h"
#include "tests/support/RecordingImportQueue.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QTemporaryDir>

#include "tests/support/OffScreenClocks.h"

#include <gtest/gtest.h>

#include <chrono>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Case = ImportQueue::Stage::Case;
using Stage = ImportQueue::Stage;

// The stage offscreen in each of its states, light and dark, with no QML warning; with
// LUMAVERT_SCREENSHOT_DIR set each picture is saved for a person to look at.
class TranscriptionStageViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        ASSERT_TRUE(root.isValid());
        meeting = Meeting(QUuid::createUuid(), clock.now(), false);
        meeting.duration = 95;
        ASSERT_TRUE(store.save(meeting));
    }
    void TearDown() override
    {
        sharedStore().setAppearance(AppearanceMode::system);
        fakeDesktop().setFacts({});
    }

    static QmlHarness harness()
    {
        sharedStore();
        return QmlHarness(
            [](QQmlEngine& engine) { TranscribeModule::prepare(engine); }, QSize(640, 460));
    }
    QQuickItem* load(QmlHarness& h, TranscribeStage& stage, bool available = true)
    {
        h.engine().rootContext()->setContextProperty(QStringLiteral("theStage"), &stage);
        QByteArray qml
            = "import QtQuick\nimport Lumavert.Ui\nimport Lumavert.Transcribe\n"
              "Rectangle { width: 640; height: 460; color: Tokens.canvas\n"
              "  property alias player: fakePlayer\n"
              "  QtObject { id: fakePlayer; objectName: 'fakePlayer'\n"
              "    property real time: 12; property real duration: 95\n"
              "    property bool playing: false; property real rate: 1.25\n"
              "    property bool available: AVAILABLE\n"
              "    property var calls: []\n"
              "    function toggle() { calls = calls.concat(['toggle']) }\n"
              "    function seek(t) { calls = calls.concat(['seek ' + t.toFixed(1)]) }\n"
              "    function play(t) { calls = calls.concat(['play ' + t.toFixed(1)]) }\n"
              "    function setRate(r) { rate = r }\n"
              "  }\n"
              "  TranscriptionStageView { objectName: 'stageView'; x: 24; y: 24;\n"
              "    width: 592; stage: theStage; player: fakePlayer;\n"
              "    bins: [0.2, 0.5, 0.8, 0.4, 0.9, 0.3, 0.6, 0.7, 0.2, 0.5, 0.4, 0.8] }\n"
              "}\n";
        qml.replace("AVAILABLE", available ? "true" : "false");
        QQuickItem* item = h.load(qml);
        if (!item)
            ADD_FAILURE() << QmlHarness::messages().join('\n').toStdString();
        return item;
    }
    static void save(QmlHarness& h, const QString& name)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        h.waitForBehaviors();
        h.grab().save(QDir(shots).filePath(QStringLiteral("stage-%1.png").arg(name)));
    }
    static QString text(QmlHarness& h, const char* name)
    {
        auto* item = h.find(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }
    static bool shown(QmlHarness& h, const char* name)
    {
        auto* item = h.find(QString::fromLatin1(name));
        return item && item->isVisible();
    }
    // Texts on screen: a view that has left (faded out, not yet destroyed) counts as gone.
    static QStringList visibleTexts(QQuickItem* scope, const char* name)
    {
        QStringList out;
        if (!scope->isVisible() || scope->opacity() == 0)
            return out;
        if (scope->objectName() == QLatin1String(name) && scope->isVisible())
            out.append(scope->property("text").toString());
        for (QQuickItem* child : scope->childItems())
            out += visibleTexts(child, name);
        return out;
    }
    void cutAndSave(const std::vector<MeetingPiece>& pieces)
    {
        std::vector<qint64> ends;
        for (const MeetingPiece& p : pieces)
            ends.push_back(qint64((p.start + p.duration) * 16000));
        store.saveCuts(ends, meeting.id);
        for (const MeetingPiece& p : pieces)
            ASSERT_TRUE(store.savePiece(p, meeting.id));
    }
    std::unique_ptr<TranscribeStage> makeStage()
    {
        return std::make_unique<TranscribeStage>(meeting, store, queue, clock);
    }
    static void eachAppearance(const std::function<void(const QString&)>& body)
    {
        for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            sharedStore().setAppearance(mode);
            body(mode == AppearanceMode::dark ? QStringLiteral("dark") : QStringLiteral("light"));
        }
    }

    FakeClock clock;
    QTemporaryDir root;
    MeetingStore store { root.path() };
    RecordingImportQueue queue { clock };
    Meeting meeting;
};

TEST_F(TranscriptionStageViewTest, ReadingAVideo)
{
    meeting.hasVideo = true;
    queue.setStage(meeting.id, Stage::of(Case::reading));
    eachAppearance([&](const QString& look) {
        auto stage = makeStage();
        auto h = harness();
        ASSERT_TRUE(load(h, *stage));
        EXPECT_EQ(text(h, "stageStepTitle"), QStringLiteral("Taking the audio out of the video"));
        EXPECT_EQ(text(h, "stageTimeLeft"), QString());
        EXPECT_TRUE(shown(h, "stageHeader"));
        EXPECT_FALSE(shown(h, "stagePlayButton"));
        EXPECT_FALSE(shown(h, "stageNotes"));
        auto* waveform = h.find<RecordingWaveformView>(QStringLiteral("stageWaveform"));
        ASSERT_TRUE(waveform);
        EXPECT_EQ(waveform->phase(), QStringLiteral("reading"));
        EXPECT_TRUE(std::isnan(waveform->time()));
        EXPECT_FALSE(waveform->seekable());
        save(h, QStringLiteral("reading-") + look);
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    });
}

// The time left is ticked only where it is seen.
TEST_F(TranscriptionStageViewTest, TheTimeLeftTicksOnlyWhileItsWindowIsOnScreen)
{
    queue.setStage(meeting.id, Stage::of(Case::reading));
    auto stage = makeStage();
    auto h = harness();
    QQuickItem* root = load(h, *stage);
    ASSERT_TRUE(root);
    test::expectClockRunsOnlyOnScreen(h.window(), *root, QStringLiteral("stageClock"));
}

TEST_F(TranscriptionStageViewTest, TranscribingShowsAPiecesLines)
{
    cutAndSave({
        MeetingPiece { 0, 0, 30,
            { { QStringLiteral("Ana"), QStringLiteral("Shall we begin with the budget?"), 2 },
                { QStringLiteral("Ben"),
                    QStringLiteral("Yes. The numbers for March came in this morning and they "
                                   "look better than we feared."),
                    6 },
                { QStringLiteral("Ben"), QStringLiteral("שלום לכולם, תודה שהגעתם היום"), 14 } },
            std::nullopt },
        MeetingPiece {
            1, 30, 30, { { QString(), QStringLiteral("One voice only."), 1 } }, std::nullopt },
    });
    std::vector<qint64> ends = store.loadCuts(meeting.id);
    ends.push_back(ends.back() + 30 * 16000);
    store.saveCuts(ends, meeting.id);
    queue.setStage(meeting.id, Stage::transcribing(2, 3));
    eachAppearance([&](const QString& look) {
        auto stage = makeStage();
        auto h = harness();
        ASSERT_TRUE(load(h, *stage));
        EXPECT_EQ(text(h, "stageStepTitle"), QStringLiteral("Transcribing"));
        // One part left of three: 17 s + 45.5 s.
        EXPECT_EQ(text(h, "stageTimeLeft"), QStringLiteral("About a minute left"));
        h.waitForBehaviors();
        QQuickItem* lines = h.find(QStringLiteral("stageLines"));
        ASSERT_TRUE(lines);
        EXPECT_TRUE(lines->isVisible());
        EXPECT_EQ(lines->height(), 300);
        EXPECT_EQ(visibleTexts(lines, "lineTime"),
            (QStringList {
                QStringLiteral("0:02"), QStringLiteral("0:06"), QStringLiteral("0:14") }));
        // Ana and Ben: a speaker chip on every line.
        EXPECT_EQ(visibleTexts(lines, "lineSpeaker").size(), 3);
        auto* waveform = h.find<RecordingWaveformView>(QStringLiteral("stageWaveform"));
        EXPECT_EQ(waveform->phase(), QStringLiteral("transcribing"));
        EXPECT_EQ(waveform->total(), 3);
        EXPECT_EQ(waveform->done(), 2);
        save(h, QStringLiteral("transcribing-") + look);

        // The next piece, one speaker: no chips, its text starts after the time column.
        clock.advance(3500ms);
        h.waitForBehaviors();
        EXPECT_EQ(
            visibleTexts(lines, "lineText"), QStringList { QStringLiteral("One voice only.") });
        EXPECT_EQ(visibleTexts(lines, "lineTime"), QStringList { QStringLiteral("0:31") });
        EXPECT_EQ(visibleTexts(lines, "lineSpeaker").size(), 0);
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    });
}

TEST_F(TranscriptionStageViewTest, SpeakerChipsAndRightToLeftLines)
{
    cutAndSave({ MeetingPiece { 0, 90, 30,
        { { QStringLiteral("Ana"), QStringLiteral("Hello everyone"), std::nullopt },
            { QStringLiteral("Ben"), QStringLiteral("مرحبا بالجميع، شكرا لحضوركم"), 3 } },
        std::nullopt } });
    queue.setStage(meeting.id, Stage::transcribing(1, 1));
    auto stage = makeStage();
    auto h = harness();
    ASSERT_TRUE(load(h, *stage));
    h.waitForBehaviors();
    QQuickItem* lines = h.find(QStringLiteral("stageLines"));
    EXPECT_EQ(visibleTexts(lines, "lineTime"),
        (QStringList { QStringLiteral("1:30"), QStringLiteral("1:33") }));
    // Two speakers: a chip per line; the Arabic line is right-aligned, the English one not.
    std::vector<QQuickItem*> texts;
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (item->objectName() == QLatin1String("lineText"))
            texts.push_back(item);
        for (QQuickItem* child : item->childItems())
            collect(child);
    };
    collect(lines);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->property("horizontalAlignment").toInt(), int(Qt::AlignLeft));
    EXPECT_EQ(texts[1]->property("horizontalAlignment").toInt(), int(Qt::AlignRight));
    // The text column starts after the time and the speaker chip.
    EXPECT_EQ(texts[0]->x(), 44 + 12 + 96 + 12);
    save(h, QStringLiteral("speakers"));
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

TEST_F(TranscriptionStageViewTest, PreparingNotesAfterTheLastPiece)
{
    eachAppearance([&](const QString& look) {
        queue.setStage(meeting.id, Stage::of(Case::naming));
        auto stage = makeStage();
        auto h = harness();
        ASSERT_TRUE(load(h, *stage));
        EXPECT_TRUE(shown(h, "stageNotes"));
        EXPECT_FALSE(shown(h, "stageLines"));
        EXPECT_EQ(text(h, "notesStep"), QStringLiteral("Finding names"));
        EXPECT_EQ(text(h, "stageStepTitle"), QStringLiteral("Finding names"));
        EXPECT_EQ(text(h, "stageTimeLeft"), QStringLiteral("Less than a minute left"));
        save(h, QStringLiteral("notes-") + look);
        queue.setStage(meeting.id, Stage::of(Case::writing));
        EXPECT_EQ(
            text(h, "notesStep"), QStringLiteral("Writing the summary, key points and next steps"));
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    });
}

TEST_F(TranscriptionStageViewTest, FinishedPlaysFromAPickedTime)
{
    eachAppearance([&](const QString& look) {
        auto stage = makeStage();
        stage->setFinished(true);
        auto h = harness();
        ASSERT_TRUE(load(h, *stage));
        EXPECT_FALSE(shown(h, "stageHeader"));
        EXPECT_TRUE(shown(h, "stagePlayButton"));
        EXPECT_TRUE(shown(h, "stagePlaybackLine"));
        EXPECT_FALSE(shown(h, "playbackMissing"));
        EXPECT_EQ(text(h, "playbackTime"), QStringLiteral("0:12"));
        EXPECT_EQ(text(h, "playbackLength"), QStringLiteral("1:35"));
        EXPECT_EQ(text(h, "playbackSpeed"), QStringLiteral("1.25×"));
        auto* button = h.find(QStringLiteral("stagePlayButton"));
        EXPECT_TRUE(button->property("available").toBool());
        auto* waveform = h.find<RecordingWaveformView>(QStringLiteral("stageWaveform"));
        ASSERT_TRUE(waveform);
        EXPECT_EQ(waveform->phase(), QStringLiteral("finished"));
        // Paused above 0: the position is still marked.
        EXPECT_EQ(waveform->time(), 12);
        EXPECT_TRUE(waveform->seekable());
        save(h, QStringLiteral("finished-") + look);

        // A click in the middle of the bars seeks there and plays, since it was paused.
        const auto layout = RecordingWaveform::layout(waveform->width(), waveform->height());
        waveform->clickAt(layout.offset + layout.span / 2);
        QObject* player = h.find<QObject>(QStringLiteral("fakePlayer"));
        ASSERT_TRUE(player);
        EXPECT_EQ(player->property("calls").toStringList(),
            (QStringList { QStringLiteral("seek 47.5"), QStringLiteral("play 47.5") }));
        // While playing, a click only seeks.
        player->setProperty("calls", QStringList());
        player->setProperty("playing", true);
        waveform->clickAt(layout.offset);
        EXPECT_EQ(
            player->property("calls").toStringList(), QStringList { QStringLiteral("seek 0.0") });
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    });
}

TEST_F(TranscriptionStageViewTest, FinishedWithoutAudio)
{
    const std::pair<std::optional<bool>, const char*> cases[] = {
        { std::nullopt, "The audio isn't on this computer any more. The text is kept." },
        { false, "The audio isn't on this computer any more. The text is kept." },
        { true, "The audio was deleted. The text is kept." },
    };
    for (const auto& [removed, sentence] : cases) {
        meeting.audioRemoved = removed;
        auto stage = makeStage();
        stage->setFinished(true);
        auto h = harness();
        ASSERT_TRUE(load(h, *stage, false));
        EXPECT_TRUE(shown(h, "playbackMissing"));
        EXPECT_EQ(text(h, "playbackMissingText"), QString::fromUtf8(sentence));
        EXPECT_FALSE(h.find(QStringLiteral("stagePlayButton"))->property("available").toBool());
        auto* waveform = h.find<RecordingWaveformView>(QStringLiteral("stageWaveform"));
        EXPECT_TRUE(std::isnan(waveform->time()));
        EXPECT_FALSE(waveform->seekable());
        int seeks = 0;
        QObject::connect(waveform, &RecordingWaveformView::seek, [&] { ++seeks; });
        waveform->clickAt(waveform->width() / 2);
        EXPECT_EQ(seeks, 0);
        // The times stay.
        EXPECT_EQ(text(h, "playbackLength"), QStringLiteral("1:35"));
        if (removed.value_or(false))
            save(h, QStringLiteral("no-audio"));
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }
}

TEST_F(TranscriptionStageViewTest, ReduceMotionShowsPiecesWithoutMoving)
{
    AppearanceFacts facts;
    facts.reduceMotion = true;
    fakeDesktop().setFacts(facts);
    cutAndSave({ MeetingPiece {
        0, 0, 30, { { QStringLiteral("Ana"), QStringLiteral("Hi"), 1 } }, std::nullopt } });
    queue.setStage(meeting.id, Stage::transcribing(1, 1));
    auto stage = makeStage();
    auto h = harness();
    ASSERT_TRUE(load(h, *stage));
    // Nothing animates: the lines are in place at once, the dot's ring at rest.
    h.settle();
    QQuickItem* lines = h.find(QStringLiteral("stageLines"));
    EXPECT_EQ(visibleTexts(lines, "lineText"), QStringList { QStringLiteral("Hi") });
    QQuickItem* ring = h.find(QStringLiteral("liveDotRing"));
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->scale(), 1);
    EXPECT_NEAR(ring->opacity(), 0.8, 1e-6);
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

TEST_F(TranscriptionStageViewTest, StaggeredViewsRiseInByOrder)
{
    for (const bool reduce : { false, true }) {
        AppearanceFacts facts;
        facts.reduceMotion = reduce;
        fakeDesktop().setFacts(facts);
        auto h = harness();
        QQuickItem* root
            = h.load("import QtQuick\nimport Lumavert.Transcribe\n"
                     "Column {\n"
                     "  StaggerIn { objectName: 'plain'; Rectangle { width: 8; height: 8 } }\n"
                     "  StaggerIn { objectName: 'first'; staggerIn: true; order: 0;"
                     "    Rectangle { width: 8; height: 8 } }\n"
                     "  StaggerIn { objectName: 'third'; staggerIn: true; order: 2;"
                     "    Rectangle { width: 8; height: 8 } }\n"
                     "}\n");
        ASSERT_TRUE(root) << QmlHarness::messages().join('\n').toStdString();
        const auto opacity
            = [&](const char* name) { return h.find(QString::fromLatin1(name))->opacity(); };
        // Without staggering, or under reduce motion, everything shows at once.
        EXPECT_EQ(opacity("plain"), 1);
        if (reduce) {
            EXPECT_EQ(opacity("first"), 1);
            EXPECT_EQ(opacity("third"), 1);
            continue;
        }
        EXPECT_EQ(opacity("first"), 0);
        EXPECT_EQ(opacity("third"), 0);
        // The first starts after 0.25 s, the third 0.16 s later: on the same curve, the third
        // is never further along than the first, and both end in place.
        bool ordered = true;
        ASSERT_TRUE(test::spinUntil(
            [&] {
                ordered = ordered && opacity("third") <= opacity("first");
                return opacity("third") == 1;
            },
            5000));
        EXPECT_TRUE(ordered);
        EXPECT_EQ(opacity("first"), 1);
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }
}

} // namespace
} // namespace lumavert
