#include "app/dictation/HudPill.h"
#include "app/pill/MeetingIsland.h"
#include "app/pill/MeetingIslandSource.h"
#include "app/pill/PillHUDController.h"
#include "app/pill/PillModel.h"
#include "app/pill/PillViewModel.h"
#include "app/pill/RestingPill.h"
#include "app/pill/qml/PillContent.h"
#include "app/ui/AppearanceMode.h"
#include "app/ui/GlanceClock.h"
#include "app/ui/Tokens.h"
#include "core/foundation/NotificationCenter.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeWindowShape.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/app/pill/view/SteppedAnimations.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QJSValue>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace lumavert {
namespace {

class PillViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sharedStore().setAppearance(AppearanceMode::light);
        sharedStore().setPillStyle(PillStyle::soft);
    }
    void TearDown() override
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join(QLatin1Char('\n')).toStdString();
    }

    FakeClock clock;
    PillModel model;
    PillViewModel viewModel { model, clock };
    QmlHarness harness = QmlHarness(
        [](QQmlEngine& engine) {
            sharedStore();
            PillContent::prepare(engine);
        },
        QSize(820, 160));
    Tokens& tokens = *Tokens::create(nullptr, nullptr);

    QQuickItem* load()
    {
        harness.engine().rootContext()->setContextProperty(QStringLiteral("pillModel"), &model);
        harness.engine().rootContext()->setContextProperty(
            QStringLiteral("pillViewModel"), &viewModel);
        QQuickItem* root = harness.load("import QtQuick\nimport Lumavert.Pill\n"
                                        "PillView { model: pillModel; viewModel: pillViewModel }");
        EXPECT_NE(root, nullptr) << QmlHarness::messages().join(QLatin1Char('\n')).toStdString();
        return root;
    }
    QQuickItem* item(const char* objectName)
    {
        return harness.find(QString::fromLatin1(objectName));
    }
    bool shown(const char* objectName)
    {
        QQuickItem* found = item(objectName);
        return found && found->isVisible();
    }
    QColor colorOf(const char* objectName)
    {
        QQuickItem* found = item(objectName);
        EXPECT_NE(found, nullptr) << objectName;
        return found ? found->property("color").value<QColor>() : QColor();
    }
    void click(QQuickItem* target)
    {
        const QPointF centre
            = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&harness.window(), Qt::LeftButton, {}, centre.toPoint());
        harness.settle();
    }
};

struct StateCase
{
    const char* name;
    std::function<void(PillModel&)> setUp;
    std::vector<const char*> shown;
    std::vector<const char*> absent;
    const char* accessibilityName;
};

class PillViewStates : public PillViewTest, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(PillViewStates, ShowsItsPiecesOnlyAndNamesThePill)
{
    const StateCase& c = GetParam();
    c.setUp(model);
    ASSERT_TRUE(load());
    harness.settle();
    for (const char* name : c.shown)
        EXPECT_TRUE(shown(name)) << name;
    for (const char* name : c.absent)
        EXPECT_FALSE(shown(name)) << name;
    QQuickItem* pill = item("pill");
    ASSERT_TRUE(pill);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(pill);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(c.accessibilityName));
}

INSTANTIATE_TEST_SUITE_P(EveryState, PillViewStates,
    ::testing::Values(
        StateCase { "listening", [](PillModel& m) { m.setState(PillState::listening(false)); },
            { "activePill", "compactRow", "waveform" },
            { "transcriptRow", "handsFreeTimer", "stopButton", "successPill", "messagePill",
                "thinkingDots", "statusLabel" },
            "Listening" },
        StateCase { "handsFree",
            [](PillModel& m) {
                m.setState(PillState::listening(true));
                m.setElapsed(75);
            },
            { "activePill", "handsFreeTimer", "stopButton" }, { "successPill", "messagePill" },
            "Listening — hands-free" },
        StateCase { "transcript",
            [](PillModel& m) {
                m.setState(PillState::listening(false));
                m.setPartial(QStringLiteral("send the draft to Ana"));
            },
            { "activePill", "transcriptRow", "transcript" }, { "compactRow" }, "Listening" },
        StateCase { "processing", [](PillModel& m) { m.setState(PillState::processing()); },
            { "activePill", "thinkingDots" }, { "waveform", "messagePill" }, "Finishing" },
        StateCase { "agentListening",
            [](PillModel& m) {
                m.setAgent(true);
                m.setState(PillState::listening(false));
            },
            { "activePill", "agentOrb", "statusLabel" },
            { "waveform", "thinkingDots", "progressRing" }, "Listening" },
        StateCase { "landing", [](PillModel& m) { m.setState(PillState::landing()); },
            { "activePill", "landingBar" }, { "messagePill", "successPill" }, "Lumavert — ready" },
        StateCase { "successCounted", [](PillModel& m) { m.setState(PillState::success(12)); },
            { "successPill", "successCheck", "wordCount" }, { "activePill", "messagePill" },
            "Inserted 12 words" },
        StateCase { "successBare", [](PillModel& m) { m.setState(PillState::success()); },
            { "successPill", "successCheck" }, { "wordCount", "activePill" }, "Inserted" },
        StateCase { "notice",
            [](PillModel& m) { m.setState(PillState::notice(QStringLiteral("You're offline"))); },
            { "messagePill", "messageSymbol", "messageText" }, { "activePill", "actionButton" },
            "You're offline" },
        StateCase { "noticeWithAction",
            [](PillModel& m) {
                m.setAction(PillAction::undoEdit);
                m.setState(PillState::notice(QStringLiteral("Edited")));
            },
            { "messagePill", "actionButton" }, { "activePill" }, "Edited" },
        StateCase { "error",
            [](PillModel& m) { m.setState(PillState::error(QStringLiteral("Request timed out"))); },
            { "messagePill", "messageSymbol" }, { "activePill", "successPill" },
            "Error — Request timed out" },
        StateCase { "celebration",
            [](PillModel& m) {
                m.setState(PillState::celebration(
                    QStringLiteral("1,000 words"), QStringLiteral("checkmark.circle.fill")));
            },
            { "messagePill" }, { "activePill" }, "1,000 words" },
        StateCase { "agentWorking",
            [](PillModel& m) {
                m.setAgent(true);
                m.setState(PillState::processing());
                m.setProgress(0.4);
            },
            { "activePill", "progressRing", "statusLabel" }, { "agentOrb", "thinkingDots" },
            "Finishing" },
        StateCase { "suggestion", [](PillModel& m) { m.setState(PillState::suggestion("Zoom")); },
            { "suggestionPill", "suggestionText" }, { "activePill", "messagePill" },
            "Zoom — take notes?" },
        StateCase { "hidden", [](PillModel& m) { m.setState(PillState::hidden()); }, {},
            { "activePill", "messagePill", "successPill", "handsFreeTimer", "stopButton" },
            "Lumavert — ready" }),
    [](const ::testing::TestParamInfo<StateCase>& test) { return test.param.name; });

TEST_F(PillViewTest, PillSizeFollowsLandingAndTheMinimum)
{
    model.setState(PillState::listening(false));
    ASSERT_TRUE(load());
    QQuickItem* pill = item("activePill");
    EXPECT_GE(pill->width(), 108);
    EXPECT_GE(pill->height(), 36);
    model.setState(PillState::landing());
    harness.settle();
    QTRY_COMPARE(pill->width(), 40.0);
    QTRY_COMPARE(pill->height(), 8.0);
    EXPECT_EQ(item("activeGlass")->property("glassStyle").toString(), QStringLiteral("pillPlain"));
}

// The view outlives a dictation: the next one's pill comes in at its own size, not growing out of
// the dot the last one landed as.
TEST_F(PillViewTest, TheNextDictationsPillStartsAtItsSize)
{
    model.setState(PillState::listening(false));
    ASSERT_TRUE(load());
    QQuickItem* pill = item("activePill");
    const QSizeF listening = pill->size();
    QTRY_VERIFY(pill->property("settled").toBool());
    model.setState(PillState::landing());
    QTRY_COMPARE(pill->width(), 40.0);
    model.setState(PillState::idleDot());
    QTRY_VERIFY(!pill->isVisible());

    model.setState(PillState::listening(false));
    harness.settle();
    EXPECT_EQ(pill->size(), listening);
    // Once in, its changes of size animate again.
    QTRY_VERIFY(pill->property("settled").toBool());
}

TEST_F(PillViewTest, WaveformStaysInsideItsFrameBesideALabel)
{
    model.setState(PillState::listening(false));
    model.setMicWaking(true);
    ASSERT_TRUE(load());
    ASSERT_TRUE(shown("statusLabel"));
    EXPECT_LE(item("waveform")->width(), item("leadingGraphic")->width());
    model.setMicWaking(false);
    harness.settle();
    // The label fades out; then the waveform takes the whole frame.
    QTRY_VERIFY(!shown("statusLabel"));
    EXPECT_EQ(item("waveform")->property("bars").toInt(), 13);
    EXPECT_LE(item("waveform")->width(), item("leadingGraphic")->width());
}

TEST_F(PillViewTest, FillsAreTheDesignTokens)
{
    model.setState(PillState::listening(true));
    model.setElapsed(30);
    ASSERT_TRUE(load());
    EXPECT_EQ(colorOf("stopSquare").rgba(), tokens.danger().rgba());
    EXPECT_EQ(colorOf("timerDot").rgba(), tokens.danger().rgba());
    EXPECT_EQ(colorOf("timerText").rgba(), tokens.floatingInk(1).rgba());
    model.setElapsed(1750);
    harness.settle();
    EXPECT_EQ(colorOf("timerDot").rgba(), tokens.warning().rgba());
    EXPECT_EQ(colorOf("timerText").rgba(), tokens.warning().rgba());
    EXPECT_EQ(item("timerText")->property("text").toString(), QStringLiteral("0:50 left"));

    model.setAction(PillAction::undoEdit);
    model.setState(PillState::error(QStringLiteral("No API key")));
    harness.settle();
    EXPECT_EQ(colorOf("actionButton"), tokens.accentFill(QStringLiteral("soft")));
    EXPECT_EQ(colorOf("messageSymbol").rgba(), tokens.named(QStringLiteral("danger"), true).rgba());
    // Readable on the dark tinted glass in the light appearance too.
    EXPECT_EQ(colorOf("messageText").rgba(), tokens.named(QStringLiteral("ink"), true).rgba());
    EXPECT_EQ(item("messagePill")->property("glassStyle").toString(), QStringLiteral("tinted"));
}

// A notice up when the appearance flips (the paused one, say) takes the new one: its words
// stay readable on the capsule, which follows the flip.
TEST_F(PillViewTest, ANoticeUpAtAnAppearanceChangeFollowsIt)
{
    model.setState(PillState::notice(
        QStringLiteral("Paused until 14:00 — resume from the tray or the Lumavert window")));
    const auto make = [] {
        return QmlHarness(
            [](QQmlEngine& engine) {
                sharedStore();
                PillContent::prepare(engine);
            },
            QSize(820, 160));
    };
    expectFollowsAppearanceLive(make, [this](QmlHarness& h) {
        h.engine().rootContext()->setContextProperty(QStringLiteral("pillModel"), &model);
        h.engine().rootContext()->setContextProperty(QStringLiteral("pillViewModel"), &viewModel);
        return h.load("import QtQuick\nimport Lumavert.Pill\n"
                      "PillView { model: pillModel; viewModel: pillViewModel }");
    });
}

// Without a compositor the window is cut to a piece's whole size and nothing blends: a piece
// fading or shrinking there shows a black rim, so it comes and goes at once instead.
TEST_F(PillViewTest, WithoutACompositorPiecesComeAndGoWithoutFading)
{
    for (const bool blends : { true, false }) {
        SCOPED_TRACE(blends);
        QQuickItem* root
            = harness.load(QStringLiteral("import QtQuick\nimport Lumavert.Pill\n"
                                          "Item { PillPresence { objectName: \"presence\";"
                                          " entrance: \"pill\"; exit: \"pill\"; blends: %1 } }")
                               .arg(blends ? "true" : "false")
                               .toUtf8());
        ASSERT_TRUE(root);
        QQuickItem* presence = item("presence");
        ASSERT_TRUE(presence);
        for (const bool shown : { true, false }) {
            presence->setProperty("shown", shown);
            const double fade = presence->property("fade").toDouble();
            if (blends) {
                // Animated: the entrance is on its way, the exit keeps the piece a while.
                if (shown) {
                    EXPECT_LT(fade, 1.0);
                } else {
                    EXPECT_TRUE(presence->property("leaving").toBool());
                }
            } else {
                EXPECT_EQ(fade, shown ? 1.0 : 0.0) << shown;
                EXPECT_EQ(presence->property("grow").toDouble(), 1.0) << shown;
                EXPECT_FALSE(presence->property("leaving").toBool()) << shown;
            }
        }
    }
}

TEST_F(PillViewTest, OutsideTextIsPlainAndRightToLeftTextIsRightAligned)
{
    model.setState(PillState::listening(false));
    model.setPartial(QStringLiteral("<b>bold</b> <img src=\"http://x/y.png\">"));
    ASSERT_TRUE(load());
    QQuickItem* transcript = item("transcript");
    EXPECT_EQ(transcript->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(transcript->property("horizontalAlignment").toInt(), int(Qt::AlignLeft));
    model.setPartial(QStringLiteral("שלום עולם מה נשמע"));
    harness.settle();
    EXPECT_EQ(transcript->property("horizontalAlignment").toInt(), int(Qt::AlignRight));
}

TEST_F(PillViewTest, InputRegionCoversWhatIsDrawnAndNothingElse)
{
    model.setState(PillState::listening(true));
    QQuickItem* root = load();
    ASSERT_TRUE(root);
    harness.settle();
    const QRectF region = root->property("inputRect").toRectF();
    for (const char* name : { "handsFreeTimer", "activePill", "stopButton" }) {
        QQuickItem* piece = item(name);
        const QRectF drawn
            = piece->mapRectToItem(root, QRectF(0, 0, piece->width(), piece->height()));
        // Within rounding: a piece may be mid-entrance, scaled about its bottom edge.
        EXPECT_TRUE(region.adjusted(-0.01, -0.01, 0.01, 0.01).contains(drawn))
            << name << " " << region.x() << "," << region.y() << " " << region.width() << "x"
            << region.height() << " vs " << drawn.x() << "," << drawn.y() << " " << drawn.width()
            << "x" << drawn.height();
    }
    EXPECT_DOUBLE_EQ(region.left(), item("handsFreeTimer")->mapToItem(root, QPointF(0, 0)).x());
    QQuickItem* stop = item("stopButton");
    EXPECT_DOUBLE_EQ(region.right(), stop->mapToItem(root, QPointF(stop->width(), 0)).x());

    model.setState(PillState::hidden());
    harness.settle();
    EXPECT_TRUE(root->property("inputRect").toRectF().isEmpty());
}

TEST_F(PillViewTest, ButtonsPostTheirNotifications)
{
    QStringList posted;
    QVariant object;
    QObject context;
    NotificationCenter::defaultCenter().observe(
        RestingPill::actionNotification,
        [&](const QVariant& value) {
            posted << QStringLiteral("action");
            object = value;
        },
        &context);
    NotificationCenter::defaultCenter().observe(
        RestingPill::stopNotification, [&](const QVariant&) { posted << QStringLiteral("stop"); },
        &context);

    model.setState(PillState::listening(true));
    ASSERT_TRUE(load());
    click(item("stopButton"));
    model.setAction(PillAction::undoEdit);
    model.setState(PillState::notice(QStringLiteral("Edited")));
    harness.settle();
    click(item("actionButton"));
    EXPECT_EQ(posted, (QStringList { QStringLiteral("stop"), QStringLiteral("action") }));
    EXPECT_EQ(object.toString(), QStringLiteral("undoEdit"));
}

TEST_F(PillViewTest, WindowTakesClicksWhereThePillDraws)
{
    model.setState(PillState::listening(true));
    PillWindow window;
    PillContent* content = PillContent::fill(window, model, clock);
    ASSERT_TRUE(content);
    harness.settle();
    const QRectF drawn = content->view()->property("inputRect").toRectF();
    EXPECT_FALSE(drawn.isEmpty());
    EXPECT_EQ(window.inputRect(), drawn);
    model.setState(PillState::hidden());
    harness.settle();
    EXPECT_TRUE(window.inputRect().isEmpty());
}

TEST_F(PillViewTest, AgentOrbThinksWhileProcessingAndGivesWayToTheRing)
{
    model.setAgent(true);
    model.setLevel(0.7f);
    model.setState(PillState::listening(false));
    ASSERT_TRUE(load());
    QQuickItem* orb = item("agentOrb");
    ASSERT_TRUE(orb);
    EXPECT_FALSE(orb->property("thinking").toBool());
    EXPECT_FLOAT_EQ(orb->property("level").toFloat(), 0.7f);
    model.setState(PillState::processing());
    harness.settle();
    EXPECT_TRUE(orb->property("thinking").toBool());
    model.setProgress(0.5);
    harness.settle();
    // The orb goes as the ring comes.
    EXPECT_TRUE(orb->property("leaving").toBool());
    ASSERT_TRUE(shown("progressRing"));
    EXPECT_DOUBLE_EQ(item("progressRing")->property("value").toDouble(), 0.5);
    QTRY_VERIFY(!orb->isVisible());
    model.setProgress(std::nullopt);
    harness.settle();
    EXPECT_TRUE(orb->isVisible());
    EXPECT_TRUE(item("progressRing")->property("leaving").toBool());
    // It comes back fading in and growing from 0.6.
    EXPECT_LT(orb->scale(), 1);
    QTRY_VERIFY(!shown("progressRing"));
    QTRY_COMPARE(orb->scale(), 1.0);
    QTRY_COMPARE(orb->opacity(), 1.0);
}

TEST_F(PillViewTest, ASpokenCorrectionPlaysItsEditAndPlainProcessingShimmers)
{
    model.setPartial(QStringLiteral("meet at five no six"));
    model.setState(PillState::processing());
    ASSERT_TRUE(load());
    EXPECT_TRUE(item("transcriptShimmer")->property("active").toBool());
    EXPECT_FALSE(item("editMoment"));

    model.setCorrection({ { QStringLiteral("meet at "), false }, { QStringLiteral("five "), true },
        { QStringLiteral("six"), false } });
    model.setCorrected(QStringLiteral("meet at six"));
    harness.settle();
    QQuickItem* edit = item("editMoment");
    ASSERT_TRUE(edit && edit->isVisible());
    EXPECT_FALSE(shown("transcript"));
    EXPECT_FALSE(item("transcriptShimmer")->property("active").toBool());
    QStringList runs;
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* at) {
        if (at->objectName() == QLatin1String("cutRun")
            || at->objectName() == QLatin1String("keptRun"))
            runs << at->objectName() + QLatin1Char(':') + at->property("text").toString();
        for (QQuickItem* child : at->childItems())
            collect(child);
    };
    collect(edit);
    EXPECT_EQ(runs, (QStringList { "keptRun:meet at ", "cutRun:five ", "keptRun:six" }));
    // The cut words fold away.
    QQuickItem* cut = harness.findIn(edit, QStringLiteral("cutRun"));
    QTRY_COMPARE(cut->property("font").value<QFont>().strikeOut(), true);
    QTRY_COMPARE(cut->width(), 0.0);
}

TEST_F(PillViewTest, ReduceMotionStillsTheShakeTheShimmerAndTheEntrance)
{
    AppearanceFacts facts;
    facts.reduceMotion = true;
    fakeDesktop().setFacts(facts);
    model.setPartial(QStringLiteral("polishing this"));
    model.setState(PillState::processing());
    ASSERT_TRUE(load());
    EXPECT_FALSE(shown("shimmerBand"));
    model.setState(PillState::error(QStringLiteral("Request timed out")));
    QQuickItem* pill = item("messagePill");
    for (int i = 0; i < 5; ++i) {
        harness.settle();
        QTest::qWait(40);
        EXPECT_DOUBLE_EQ(pill->x(), -pill->width() / 2);
        EXPECT_DOUBLE_EQ(pill->property("enterRise").toDouble(), 0);
        EXPECT_DOUBLE_EQ(pill->property("enterScale").toDouble(), 1);
    }
    fakeDesktop().setFacts({});
}

TEST_F(PillViewTest, AnErrorShakesAndEndsWhereItBegan)
{
    model.setState(PillState::error(QStringLiteral("Request timed out")));
    ASSERT_TRUE(load());
    QQuickItem* pill = item("messagePill");
    double furthest = 0;
    const double centred = -pill->width() / 2;
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(20);
        furthest = std::max(furthest, std::abs(pill->x() - centred));
    }
    EXPECT_GT(furthest, 0.5);
    EXPECT_LE(furthest, 4.0001);
    EXPECT_NEAR(pill->x(), centred, 1e-6);
}

class RestingPillViewTest : public PillViewTest
{
protected:
    void TearDown() override
    {
        PillViewTest::TearDown();
        WindowShape::install({});
    }

    std::shared_ptr<FakeWindowShape> shapes = std::make_shared<FakeWindowShape>();
    PillWindow window;
    bool recording = false;
    bool keyUnavailable = false;
    PillContent* content = nullptr;

    void SetUp() override
    {
        PillViewTest::SetUp();
        WindowShape::install(shapes);
        content = PillContent::fill(window, model, clock, [this] {
            RestingPill::Inputs inputs;
            inputs.meetingRecording = recording;
            inputs.talkKeyUnavailable = keyUnavailable;
            return inputs;
        });
        ASSERT_TRUE(content);
        window.show();
        harness.settle();
    }
    QQuickItem* part(const char* objectName)
    {
        return harness.findIn(content->view(), QString::fromLatin1(objectName));
    }
    QString spoken(QQuickItem* target)
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(target);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    }
};

TEST_F(RestingPillViewTest, RestsAsASmallBarThatOpensIntoTheToolbar)
{
    ASSERT_TRUE(content->restingPill());
    QQuickItem* bar = part("restingBar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->size(), QSizeF(40, 8));
    EXPECT_EQ(spoken(bar), QStringLiteral("Start hands-free dictation"));
    EXPECT_FALSE(part("toolbarRow")->isEnabled());

    content->restingPill()->pointerEntered();
    clock.advance(RestingPill::openDelay);
    harness.settle();
    QTRY_COMPARE(bar->size(), QSizeF(150, 36));
    EXPECT_EQ(spoken(bar), QStringLiteral("Lumavert toolbar"));
    EXPECT_TRUE(part("toolbarRow")->isEnabled());
    for (const char* item :
        { "toolbar-dictate", "toolbar-writing", "toolbar-meeting", "toolbar-ask" })
        EXPECT_TRUE(part(item) && part(item)->isVisible()) << item;
    EXPECT_EQ(spoken(part("toolbar-meeting")), QStringLiteral("Start meeting notes"));

    content->restingPill()->itemEntered(QStringLiteral("writing"));
    harness.settle();
    QTRY_VERIFY(part("restingHint")->isVisible());
}

// With the key tap failed, the dictate button's hint names no key to hold; it says so, whole,
// inside the pill's window, in both appearances (saved as pill-keyunavailable-*.png with
// LUMAVERT_SCREENSHOT_DIR).
TEST_F(RestingPillViewTest, TheDictateHintSaysTheTalkKeyIsntAvailable)
{
    keyUnavailable = true;
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        content->restingPill()->pointerEntered();
        clock.advance(RestingPill::openDelay);
        content->restingPill()->itemEntered(QStringLiteral("dictate"));
        harness.settle();
        QQuickItem* hint = part("restingHint");
        ASSERT_TRUE(hint);
        QTRY_VERIFY(hint->isVisible() && hint->opacity() == 1);
        EXPECT_EQ(content->restingPill()->hintText(),
            QStringLiteral("Dictate · the talk key isn't available"));
        const QRectF drawn = hint->mapRectToScene(QRectF(0, 0, hint->width(), hint->height()));
        EXPECT_GE(drawn.left(), 0);
        EXPECT_LE(drawn.right(), window.width());
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            window.grabWindow().save(QDir(shots).filePath(
                QStringLiteral("pill-keyunavailable-%1.png").arg(AppearanceModes::rawValue(mode))));
        }
        content->restingPill()->itemExited(QStringLiteral("dictate"));
        content->restingPill()->pointerExited();
        clock.advance(RestingPill::closeDelay);
        harness.settle();
    }
    sharedStore().setAppearance(AppearanceMode::light);
}

TEST_F(RestingPillViewTest, RecordingTurnsTheMeetingSymbolRed)
{
    recording = true;
    model.setState(PillState::listening(false));
    model.setState(PillState::idleDot());
    harness.settle();
    QQuickItem* symbol = part("symbol-meeting");
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->property("name").toString(), QStringLiteral("stop.circle.fill"));
    EXPECT_EQ(symbol->property("color").value<QColor>().rgb(), qRgb(255, 117, 109));
    EXPECT_NE(part("symbol-dictate")->property("color").value<QColor>().rgb(), qRgb(255, 117, 109));
}

TEST_F(RestingPillViewTest, EveryRestStartsFreshAndOnlyRestingShowsTheBar)
{
    QPointer<RestingPill> first = content->restingPill();
    first->pointerEntered();
    clock.advance(RestingPill::openDelay);
    ASSERT_TRUE(first->isOpen());

    model.setState(PillState::hidden());
    harness.settle();
    EXPECT_FALSE(first);
    QTRY_VERIFY(!part("restingBar"));
    EXPECT_TRUE(window.inputRect().isEmpty());

    model.setState(PillState::idleDot());
    harness.settle();
    ASSERT_TRUE(content->restingPill());
    EXPECT_FALSE(content->restingPill()->isOpen());
}

TEST_F(RestingPillViewTest, ClickRegionIsTheGrownCapsuleAndAClickPostsTheDot)
{
    int dots = 0;
    QObject context;
    NotificationCenter::defaultCenter().observe(
        RestingPill::dotNotification, [&](const QVariant&) { ++dots; }, &context);
    QQuickItem* region = part("restingHitRegion");
    ASSERT_TRUE(region);
    EXPECT_NEAR(region->width(), 104, 0.01);
    EXPECT_NEAR(region->height(), 20.8, 0.01);
    const QRectF drawn = region->mapRectToItem(content->view(), QRectF(QPointF(), region->size()));
    EXPECT_TRUE(window.inputRect().adjusted(-0.01, -0.01, 0.01, 0.01).contains(drawn))
        << window.inputRect().x() << "," << window.inputRect().y() << " "
        << window.inputRect().width() << "x" << window.inputRect().height() << " vs " << drawn.x()
        << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height();
    EXPECT_LE(window.inputRect().width(), 104.01);

    const QPointF centre = region->mapToScene(QPointF(region->width() / 2, region->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    harness.settle();
    EXPECT_EQ(dots, 1);
}

// Each button's hover, hint and press area is its own, wherever on it the pointer is: the hint
// that names the button, however wide, never moves the row under the pointer, and the window's
// cut-out follows the bar where it is drawn. The gaps between the buttons light and start
// nothing.
TEST_F(RestingPillViewTest, EachButtonLightsAndPostsOnlyItselfFromItsCentreToItsEdges)
{
    QStringList posted;
    QObject context;
    NotificationCenter::defaultCenter().observe(
        RestingPill::toolbarNotification, [&](const QVariant& v) { posted << v.toString(); },
        &context);
    NotificationCenter::defaultCenter().observe(
        RestingPill::dotNotification, [&](const QVariant&) { posted << QStringLiteral("dot"); },
        &context);
    RestingPill* pill = content->restingPill();
    QQuickItem* bar = part("restingBar");
    ASSERT_TRUE(pill && bar);
    // Where an item is drawn, in the window, as text a failure can show.
    const auto sceneRect = [](QQuickItem* item) {
        const QRectF r = item->mapRectToScene(QRectF(QPointF(), item->size()));
        return QStringLiteral("%1,%2 %3x%4")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .toStdString();
    };
    const auto button = [&](const char* name) {
        QQuickItem* found = part((std::string("toolbar-") + name).c_str());
        return found->mapRectToScene(QRectF(QPointF(), found->size()));
    };
    // Positioners place their children when the window is drawn: each look draws it first.
    const auto move = [&](QPointF at) {
        window.grabWindow();
        QTest::mouseMove(&window, at.toPoint());
        harness.settle();
        window.grabWindow();
    };

    // From outside, so that the pointer enters the bar wherever an earlier test left it.
    move(QPointF(2, 2));
    move(bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 2)));
    clock.advance(RestingPill::openDelay);
    ASSERT_TRUE(test::spinUntil([&] { return bar->size() == QSizeF(150, 36); }));
    const char* const names[] = { "dictate", "writing", "meeting", "ask" };
    std::vector<QRectF> atRest;
    for (const char* name : names)
        atRest.push_back(button(name));
    const std::string barAtRest = sceneRect(bar);

    for (size_t index = 0; index < atRest.size(); ++index) {
        const QString name = QString::fromLatin1(names[index]);
        const QRectF r = atRest[index];
        const std::pair<const char*, QPointF> points[] = {
            { "centre", r.center() },
            { "left edge", { r.left() + 1, r.center().y() } },
            { "right edge", { r.right() - 1, r.center().y() } },
            { "top edge", { r.center().x(), r.top() + 1 } },
            { "bottom edge", { r.center().x(), r.bottom() - 1 } },
        };
        for (const auto& [where, point] : points) {
            SCOPED_TRACE(name.toStdString() + " " + where);
            move(point);
            ASSERT_TRUE(test::spinUntil([&] { return pill->hoveredRaw() == name; }))
                << pill->hoveredRaw().toStdString();
            QQuickItem* hint = part("restingHint");
            ASSERT_TRUE(test::spinUntil([&] { return hint->opacity() == 1; }));
            // The pointer stirs where it is, over what is drawn now.
            move(point);
            EXPECT_EQ(pill->hoveredRaw().toStdString(), name.toStdString());
            EXPECT_EQ(pill->hintText().toStdString(), pill->titleFor(name).toStdString());
            EXPECT_EQ(sceneRect(bar), barAtRest);
            for (size_t other = 0; other < atRest.size(); ++other)
                EXPECT_TRUE(button(names[other]) == atRest[other]) << names[other];
            // What the window keeps where no compositor runs: the bar and the hint, as drawn.
            const std::vector<PillWindow::Shape> shapes = window.drawnShapes();
            ASSERT_EQ(shapes.size(), 2u);
            const QRectF barDrawn
                = bar->mapRectToItem(content->view(), QRectF(QPointF(), bar->size()));
            const QRectF hintDrawn
                = hint->mapRectToItem(content->view(), QRectF(QPointF(), hint->size()));
            EXPECT_NEAR(shapes[0].rect.x(), barDrawn.x(), 0.01);
            EXPECT_NEAR(shapes[0].rect.width(), barDrawn.width(), 0.01);
            EXPECT_NEAR(shapes[1].rect.x(), hintDrawn.x(), 0.01);
            EXPECT_NEAR(shapes[1].rect.y(), hintDrawn.y(), 0.01);
            EXPECT_TRUE(window.inputRect().contains(r));

            posted.clear();
            QTest::mouseClick(&window, Qt::LeftButton, {}, point.toPoint());
            harness.settle();
            EXPECT_EQ(posted.join(u',').toStdString(), name.toStdString());
        }
    }

    // Between two buttons nothing is lit and a click starts nothing.
    for (size_t index = 0; index + 1 < atRest.size(); ++index) {
        SCOPED_TRACE(names[index]);
        const QPointF gap(
            (atRest[index].right() + atRest[index + 1].left()) / 2, atRest[index].center().y());
        move(gap);
        EXPECT_TRUE(test::spinUntil([&] { return pill->hoveredRaw().isEmpty(); }))
            << pill->hoveredRaw().toStdString();
        posted.clear();
        QTest::mouseClick(&window, Qt::LeftButton, {}, gap.toPoint());
        harness.settle();
        EXPECT_TRUE(posted.isEmpty()) << posted.join(u',').toStdString();
    }
}

// Where no compositor runs the window is cut to its shapes: the thin bar, never the larger
// region that takes the pointer, whose clear pixels would be a black box around it.
TEST_F(RestingPillViewTest, TheWindowIsCutToTheBarItDrawsNotItsHoverRegion)
{
    QQuickItem* bar = part("restingBar");
    ASSERT_TRUE(bar);
    const QRectF drawn = bar->mapRectToItem(content->view(), QRectF(QPointF(), bar->size()));
    QTRY_VERIFY(!window.drawnShapes().empty());
    ASSERT_EQ(window.drawnShapes().size(), 1u);
    const PillWindow::Shape shape = window.drawnShapes().front();
    EXPECT_NEAR(shape.rect.x(), drawn.x(), 0.01);
    EXPECT_NEAR(shape.rect.y(), drawn.y(), 0.01);
    EXPECT_NEAR(shape.rect.width(), 40, 0.01);
    EXPECT_NEAR(shape.rect.height(), 8, 0.01);
    EXPECT_NEAR(shape.radius, 4, 0.01);
}

TEST_F(RestingPillViewTest, MeetingStateShowsTheIslandAndTheWindowTakesItsClicks)
{
    model.setState(PillState::meeting(clock.now().addSecs(-75)));
    harness.settle();
    ASSERT_TRUE(content->meetingIsland());
    QQuickItem* island = part("meetingIsland");
    ASSERT_TRUE(island && island->isVisible());
    EXPECT_EQ(part("meetingElapsed")->property("text").toString(), QStringLiteral("1:15"));
    EXPECT_FALSE(part("meetingButtons")->isVisible());
    const QRectF drawn = island->mapRectToItem(content->view(), QRectF(QPointF(), island->size()));
    QTRY_VERIFY2(window.inputRect().adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn),
        qPrintable(QStringLiteral("%1,%2 %3x%4 vs %5,%6 %7x%8")
                       .arg(window.inputRect().x())
                       .arg(window.inputRect().y())
                       .arg(window.inputRect().width())
                       .arg(window.inputRect().height())
                       .arg(drawn.x())
                       .arg(drawn.y())
                       .arg(drawn.width())
                       .arg(drawn.height())));

    EXPECT_EQ(island->width(), 118);
    EXPECT_EQ(island->height(), 28);
    EXPECT_EQ(spoken(island), QStringLiteral("Taking meeting notes"));

    content->meetingIsland()->pointerEntered();
    clock.advance(MeetingIsland::openDelay);
    harness.settle();
    EXPECT_TRUE(test::spinUntil([&] { return part("meetingButtons")->isVisible(); }));
    // The spring runs on the animation clock; what matters is where it ends.
    EXPECT_TRUE(test::spinUntil([&] { return island->width() == 440 && island->height() == 66; }))
        << island->width() << "x" << island->height();
    EXPECT_EQ(part("meetingTitle")->property("text").toString(), QStringLiteral("Notes"));
    EXPECT_EQ(part("meetingSubtitle")->property("text").toString(),
        QStringLiteral("Notes on. Lines show here a few minutes in, as each part of the call is "
                       "transcribed."));
    EXPECT_EQ(spoken(part("meetingNotesButton")), QStringLiteral("Open the notepad"));
    EXPECT_EQ(spoken(part("meetingStopButton")), QStringLiteral("Stop meeting notes"));

    // The two clicks of Stop, as the user makes them.
    QStringList posted;
    QObject context;
    NotificationCenter::defaultCenter().observe(
        RestingPill::actionNotification, [&](const QVariant& v) { posted << v.toString(); },
        &context);
    QQuickItem* stop = part("meetingStopButton");
    const QPoint stopCentre
        = stop->mapToScene(QPointF(stop->width() / 2, stop->height() / 2)).toPoint();
    QTest::mouseClick(&window, Qt::LeftButton, {}, stopCentre);
    harness.settle();
    EXPECT_EQ(part("meetingStopTitle")->property("text").toString(), QStringLiteral("Stop notes?"));
    EXPECT_EQ(spoken(stop), QStringLiteral("Click again to stop meeting notes"));
    EXPECT_TRUE(posted.isEmpty());
    QTest::mouseClick(&window, Qt::LeftButton, {}, stopCentre);
    harness.settle();
    EXPECT_EQ(posted, QStringList { QStringLiteral("stopMeetingNotes") });

    // Leaving the meeting state drops the island; the next one starts collapsed.
    QPointer<MeetingIsland> first = content->meetingIsland();
    model.setState(PillState::idleDot());
    harness.settle();
    EXPECT_FALSE(first);
    model.setState(PillState::meeting(clock.now()));
    harness.settle();
    ASSERT_TRUE(content->meetingIsland());
    EXPECT_FALSE(content->meetingIsland()->isOpen());
}

// Levels that change ten times a second, as a meeting's meter gives them.
class ChangingLevels final : public MeetingIslandSource
{
public:
    ChangingLevels()
    {
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_level = m_level > 0.3f ? 0.1f : 0.5f;
            emit levelsChanged();
        });
        m_timer.start(100);
    }
    float level() const { return m_level; }
    float micLevel() const override { return m_level; }
    float systemLevel() const override { return 0; }
    std::optional<Live> live() const override { return std::nullopt; }
    std::optional<Line> lastTranscriptLine() const override { return std::nullopt; }

private:
    QTimer m_timer;
    float m_level = 0.1f;
};

// The island stays up for the whole meeting: its pulse and its bars move at a rate the eye reads,
// not at the display's sixty frames a second, and nothing of it is drawn while it is hidden.
TEST_F(RestingPillViewTest, TheIslandMovesAtAGlanceRateAndNotAtAllWhileHidden)
{
    ChangingLevels levels;
    content->setMeetingIslandSource(&levels);
    model.setState(PillState::meeting(clock.now().addSecs(-5)));
    harness.settle();
    QQuickItem* island = part("meetingIsland");
    ASSERT_TRUE(island && island->isVisible());
    QObject* frameClock = island->findChild<QObject*>(QStringLiteral("meetingFrameClock"));
    QQuickItem* halo = part("meetingPulseHalo");
    // Its entrance ends first: that one runs at the display's rate, once.
    QQuickItem* entering = part("islandLoader");
    ASSERT_TRUE(entering);
    EXPECT_TRUE(test::spinUntil([&] {
        return entering->property("enterOpacity").toDouble() == 1
            && entering->property("enterScale").toDouble() == 1
            && entering->property("enterRise").toDouble() == 0;
    }));

    // The bars still follow the level, on the clock's next step.
    EXPECT_TRUE(test::spinUntil([&] {
        const QVariantList heights = island->property("barHeights").toList();
        return heights.size() == 4
            && heights[1].toDouble() == MeetingIsland::barHeight(1, levels.level());
    }));

    int frames = 0;
    QSet<double> scales;
    const auto counting = QObject::connect(
        &window, &QQuickWindow::afterRendering, &window, [&] { ++frames; }, Qt::DirectConnection);
    QMetaObject::Connection swelling;
    if (halo)
        swelling = QObject::connect(
            halo, &QQuickItem::scaleChanged, halo, [&] { scales << halo->scale(); });
    QElapsedTimer shown;
    shown.start();
    test::spinUntil([] { return false; }, 1000);
    const double seconds = double(shown.elapsed()) / 1000;
    // A step each frameInterval; the margin is for frames the window draws for other reasons.
    const double steps = seconds * 1000 / island->property("frameInterval").toDouble();
    EXPECT_LE(frames, steps + 4) << "in " << seconds << " s";
    EXPECT_GT(scales.size(), 3) << "the halo did not swell";

    ASSERT_TRUE(frameClock && halo);
    window.hide();
    harness.settle();
    EXPECT_FALSE(frameClock->property("running").toBool());
    frames = 0;
    scales.clear();
    test::spinUntil([] { return false; }, 300);
    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(scales.isEmpty());
    QObject::disconnect(counting);
    QObject::disconnect(swelling);
    content->setMeetingIslandSource(nullptr);
}

// A level that moves the bars by less than a pixel, stepped on the beat by hand.
class NudgedLevels final : public MeetingIslandSource
{
public:
    void nudge()
    {
        m_level = m_level > 0.3f ? 0.3f : 0.302f;
        emit levelsChanged();
    }
    float micLevel() const override { return m_level; }
    float systemLevel() const override { return 0; }
    std::optional<Live> live() const override { return std::nullopt; }
    std::optional<Line> lastTranscriptLine() const override { return std::nullopt; }

private:
    float m_level = 0.3f;
};

// On each beat the island draws only what shows: bars that would move by under a pixel keep
// their frame, and so does the halo's last, all but clear, quarter of a swell and its start.
TEST_F(RestingPillViewTest, TheIslandDrawsOnlyTheStepsThatShow)
{
    NudgedLevels levels;
    content->setMeetingIslandSource(&levels);
    model.setState(PillState::meeting(clock.now().addSecs(-5)));
    harness.settle();
    QQuickItem* island = part("meetingIsland");
    QQuickItem* entering = part("islandLoader");
    ASSERT_TRUE(island && entering && part("meetingPulseHalo"));
    ASSERT_TRUE(
        test::spinUntil([&] { return entering->property("enterOpacity").toDouble() == 1; }));
    const int interval = island->property("frameInterval").toInt();
    // At the start of a swell.
    island->setProperty("pulsePhase", 0.0);
    harness.settle();

    int frames = 0;
    const auto counting = QObject::connect(
        &window, &QQuickWindow::afterRendering, &window, [&] { ++frames; }, Qt::DirectConnection);
    const int beats = 32;
    for (int beat = 0; beat < beats; ++beat) {
        levels.nudge();
        ASSERT_TRUE(GlanceClock::stepBeat(interval));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QObject::disconnect(counting);
    // Sixteen beats a swell, of which the halo changes on twelve; the margin is for frames the
    // clock's own timer adds while the beats are stepped.
    EXPECT_LE(frames, beats * 12 / 16 + 2);
    EXPECT_GE(frames, beats / 2) << "the halo did not swell";
    content->setMeetingIslandSource(nullptr);
}

TEST_F(RestingPillViewTest, TheCallOfferButtonsPostTheirActions)
{
    QStringList posted;
    QObject context;
    NotificationCenter::defaultCenter().observe(
        RestingPill::actionNotification, [&](const QVariant& v) { posted << v.toString(); },
        &context);
    model.setState(PillState::suggestion(QStringLiteral("Zoom")));
    harness.settle();
    for (const char* name : { "offer-startMeetingNotes", "offer-notNow", "offer-notNow" }) {
        QQuickItem* button = part(name);
        ASSERT_TRUE(button) << name;
        const QPointF centre
            = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
        harness.settle();
    }
    // "Don't ask for this app" sits in the "…" menu, a window of its own.
    QQuickItem* offer = part("suggestionPill");
    ASSERT_TRUE(offer);
    EXPECT_EQ(spoken(offer), QStringLiteral("Zoom. Take meeting notes?"));
    EXPECT_EQ(offer->height(), 42);
    EXPECT_EQ(offer->width(), 420);
    // Made when the "…" is first pressed: the menu's module is loaded for it alone.
    EXPECT_FALSE(offer->findChild<QObject*>(QStringLiteral("offer-muteSuggestedApp")));
    QQuickItem* more = part("offer-more");
    ASSERT_TRUE(more);
    QTest::mouseClick(&window, Qt::LeftButton, {},
        more->mapToScene(QPointF(more->width() / 2, more->height() / 2)).toPoint());
    harness.settle();
    QObject* mute = offer->findChild<QObject*>(QStringLiteral("offer-muteSuggestedApp"));
    ASSERT_TRUE(mute);
    EXPECT_EQ(mute->property("text").toString(), QStringLiteral("Don't ask for this app"));
    QMetaObject::invokeMethod(mute, "triggered");
    EXPECT_EQ(posted,
        (QStringList { QStringLiteral("startMeetingNotes"), QStringLiteral("notNow"),
            QStringLiteral("notNow"), QStringLiteral("muteSuggestedApp") }));
    EXPECT_EQ(part("suggestionText")->property("text").toString(), "Zoom — take notes?");

    // A long name widens the pill beyond its least width.
    model.setState(PillState::suggestion(
        QStringLiteral("A call application with a very long name indeed, longer still")));
    harness.settle();
    EXPECT_GT(part("suggestionPill")->width(), 420);
    // The offscreen platform's words on the opened menu's window (raising it, its keyboard grab).
    QmlHarness::messages().removeIf(
        [](const QString& said) { return said.startsWith(u"This plugin does not support"); });
}

TEST(PillHUDControllerTest, FirstWindowShowsTheRestingPillBeforeAnyDictation)
{
    FakeClock clock;
    PillHUDController controller(std::make_shared<FakeWorkspace>());
    // As the dictation controller does: the factory comes after the controller is made.
    controller.setContentFactory([&clock](PillWindow& window, PillModel& model) {
        PillContent::fill(window, model, clock);
    });
    PillWindow* window = controller.panel();
    ASSERT_TRUE(window);
    // Nothing of the view is built before the pill is first put on screen.
    EXPECT_EQ(window->findChild<PillContent*>(), nullptr);
    controller.orderFront();
    ASSERT_TRUE(window);
    auto* content = window->findChild<PillContent*>();
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->restingPill());
    EXPECT_FALSE(window->inputRect().isEmpty());
    const std::function<bool(QQuickItem*)> holdsBar = [&](QQuickItem* item) {
        if (item->objectName() == QLatin1String("restingBar"))
            return item->isVisible();
        const QList<QQuickItem*> children = item->childItems();
        return std::any_of(children.begin(), children.end(), holdsBar);
    };
    EXPECT_TRUE(holdsBar(window->contentItem()));
}

// Every dictation draws in the one window and view, with a fresh view model: what the last one
// left (its look, its label) must not show in the next.
TEST(PillHUDControllerTest, EveryDictationDrawsWithAFreshViewModelInTheOneWindow)
{
    FakeClock clock;
    PillHUDController hud(std::make_shared<FakeWorkspace>());
    HudPill pill(hud, clock, {});
    hud.orderFront();
    PillWindow* const window = hud.panel();
    ASSERT_TRUE(window);
    auto* const content = window->findChild<PillContent*>();
    ASSERT_TRUE(content && content->view());
    std::vector<QPointer<PillViewModel>> viewModels;
    for (int dictation = 0; dictation < 3; ++dictation) {
        SCOPED_TRACE(dictation);
        pill.show(DictationPill::State::recording, {}, std::nullopt);
        EXPECT_EQ(hud.panel(), window);
        ASSERT_EQ(window->findChildren<PillContent*>().size(), 1);
        EXPECT_EQ(window->findChild<PillContent*>(), content);
        EXPECT_EQ(content->view()->property("viewModel").value<QObject*>(), &content->viewModel());
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->inputRect().isEmpty());
        viewModels.emplace_back(&content->viewModel());
        pill.show(DictationPill::State::idleDot, {}, std::nullopt);
        EXPECT_TRUE(content->restingPill());
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_TRUE(!viewModels[0] && !viewModels[1] && viewModels[2]);
}

// A dictation's start turns the pill and draws it before the call returns, without waiting
// for the window's own update tick: the rest of the start runs behind it on the same thread.
// An active pill is left as it is, and a pill not yet put on screen is not drawn.
TEST(PillHUDControllerTest, ADictationsStartDrawsThePillBeforeTheRestOfTheStart)
{
    FakeClock clock;
    PillHUDController hud(std::make_shared<FakeWorkspace>());
    HudPill pill(hud, clock, {});
    PillModel& model = hud.model();
    PillWindow* const window = hud.panel();
    ASSERT_TRUE(window);
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });

    model.setState(PillState::idleDot());
    hud.dictationStarting();
    EXPECT_EQ(model.kind(), PillState::Kind::idleDot) << "not yet on screen";

    hud.orderFront();
    ASSERT_TRUE(test::spinUntil([&] { return window->isExposed(); }, 3000));
    const struct
    {
        const char* from;
        PillState state;
        std::optional<PillAction> action;
        bool turns;
    } cases[] = {
        { "rest", PillState::idleDot(), std::nullopt, true },
        { "a result", PillState::success(3), std::nullopt, true },
        { "an error with its action", PillState::error(QStringLiteral("Offline")),
            PillAction::microphoneSettings, true },
        { "processing", PillState::processing(), std::nullopt, false },
        { "hands-free", PillState::listening(true), std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        pill.show(DictationPill::State::idleDot, {}, std::nullopt);
        model.setAction(c.action);
        model.setState(c.state);
        test::spinUntil([] { return false; }, 400);
        frames = 0;
        hud.dictationStarting();
        if (c.turns) {
            EXPECT_EQ(model.state(), PillState::listening(false));
            EXPECT_FALSE(model.action().has_value());
            EXPECT_GE(frames, 1) << "drawn within the call";
        } else {
            EXPECT_EQ(model.state(), c.state);
            EXPECT_EQ(frames, 0);
        }
    }
}

// The pill window is kept between dictations, so a new one's entrance starts from what the last
// one left: each frame of it, the first one too, shows the listening pill and nothing of how the
// last dictation ended (its thinking dots, its label, the landing bar). Its first frame is seen
// already, where a compositor blends it.
TEST(PillHUDControllerTest, AnEntranceShowsOnlyTheListeningLookFromItsFirstFrame)
{
    FakeClock clock;
    PillHUDController hud(std::make_shared<FakeWorkspace>());
    HudPill pill(hud, clock, {});
    PillModel& model = hud.model();
    hud.orderFront();
    PillWindow* const window = hud.panel();
    ASSERT_TRUE(window && test::spinUntil([&] { return window->isExposed(); }, 3000));
    bool drawn = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { drawn = true; });
    ASSERT_TRUE(test::spinUntil([&] { return drawn; }, 3000));
    // After the window's first frame: its render loop puts a driver of its own in place then.
    SteppedAnimations animations;
    auto* const content = window->findChild<PillContent*>();
    ASSERT_TRUE(content && content->view());
    QQuickItem* const view = content->view();
    ASSERT_TRUE(view->findChild<QQuickItem*>(QStringLiteral("waveform")));
    const auto seen = [&](const char* name) {
        auto* item = view->findChild<QQuickItem*>(QString::fromLatin1(name));
        if (!item || !item->isVisible())
            return 0.0;
        double opacity = 1;
        for (QQuickItem* at = item; at; at = at->parentItem())
            opacity *= at->opacity();
        return opacity;
    };
    const char* const others[] = { "thinkingDots", "thinkingDotsSmall", "agentOrb", "agentOrbSmall",
        "progressRing", "statusLabel", "landingBar", "transcriptRow" };
    struct Frame
    {
        double pill = 0;
        double waveform = 0;
        std::vector<double> others;
    };
    std::vector<Frame> frames;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        Frame frame { seen("activePill"), seen("waveform"), {} };
        for (const char* name : others)
            frame.others.push_back(seen(name));
        frames.push_back(frame);
    });
    // Animations started meanwhile join the clock only once the loop has turned.
    const auto draw = [&] {
        window->update();
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window, &request);
        QCoreApplication::processEvents();
    };
    const auto settle = [&] {
        QCoreApplication::processEvents();
        animations.step(1200);
        QCoreApplication::processEvents();
    };

    const struct
    {
        const char* ended;
        std::function<void()> run;
    } cases[] = {
        { "inserted",
            [&] {
                pill.show(DictationPill::State::recording, {}, std::nullopt);
                pill.show(DictationPill::State::working, {}, std::nullopt);
                settle();
                model.setState(PillState::success(3));
                settle();
                model.setState(PillState::idleDot());
            } },
        { "inserted with its words on show, slowly",
            [&] {
                pill.show(DictationPill::State::handsFree, {}, std::nullopt);
                model.setPartial(QStringLiteral("Every word of this"));
                pill.show(DictationPill::State::working, {}, std::nullopt);
                model.setSlow(true);
                settle();
                model.setSlow(false);
                model.setPartial({});
                model.setState(PillState::success(4));
                settle();
                model.setState(PillState::idleDot());
            } },
        { "cancelled",
            [&] {
                pill.show(DictationPill::State::recording, {}, std::nullopt);
                settle();
                model.setState(PillState::landing());
                settle();
                model.setState(PillState::idleDot());
            } },
        { "an answered question",
            [&] {
                pill.show(DictationPill::State::recording, {}, std::nullopt);
                model.setAgent(true);
                pill.show(DictationPill::State::working, {}, std::nullopt);
                settle();
                model.agentFinished();
                model.setState(PillState::notice(QStringLiteral("Answer ready")));
                settle();
                model.setState(PillState::idleDot());
            } },
        { "an error, then no resting pill",
            [&] {
                pill.show(DictationPill::State::recording, {}, std::nullopt);
                pill.show(DictationPill::State::working, {}, std::nullopt);
                settle();
                model.setState(PillState::error(QStringLiteral("Request timed out")));
                settle();
                model.setState(PillState::hidden());
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ended);
        c.run();
        settle();
        frames.clear();
        hud.dictationStarting();
        ASSERT_EQ(model.state(), PillState::listening(false));
        // A window hidden at rest draws once it is on screen again.
        ASSERT_TRUE(test::spinUntil(
            [&] {
                if (frames.empty() && window->isExposed())
                    draw();
                return !frames.empty();
            },
            3000));
        QCoreApplication::processEvents();
        for (int frame = 0; frame < 20; ++frame) {
            animations.step(SteppedAnimations::frame);
            draw();
        }
        ASSERT_GE(frames.size(), 20U);
        EXPECT_GE(frames.front().pill, 0.3) << "the first frame is seen";
        for (std::size_t at = 0; at < frames.size(); ++at) {
            SCOPED_TRACE(at);
            const Frame& frame = frames[at];
            EXPECT_GT(frame.pill, 0);
            if (frame.pill == 0)
                continue;
            EXPECT_NEAR(frame.waveform / frame.pill, 1, 1e-6) << "the waveform enters with it";
            for (std::size_t piece = 0; piece < std::size(others); ++piece)
                EXPECT_EQ(frame.others[piece], 0) << others[piece];
        }
        // Each case starts from a pill at rest.
        model.setState(PillState::idleDot());
        settle();
    }
}

// A native Wayland target's window shows in no window list, and Xwayland's idea of the
// pointer is wherever it last crossed an X11 window: the pill goes to the primary screen.
TEST(PillHUDControllerTest, WaylandTargetPutsThePillOnThePrimaryScreen)
{
    auto workspace = std::make_shared<FakeWorkspace>();
    workspace->add({ 7, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor") });
    workspace->setFrontmost(7);
    // What the X server last knew: a window of the process on the right-hand screen.
    workspace->setOnScreenWindows({ { 7, 0, QRectF(2000, 100, 600, 400) } });
    PillHUDController controller(workspace);
    controller.setDesktopReader([] {
        PillPlacement::Desktop desktop;
        desktop.screens = { { QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 868) },
            { QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080) } };
        desktop.primary = 0;
        desktop.mouse = QPointF(2000, 500);
        return desktop;
    });
    const auto placedOnLeft = [&] { return controller.panel()->position().x() < 1440; };
    controller.reposition();
    EXPECT_FALSE(placedOnLeft()) << "an X11 front window decides";
    workspace->frontUnplaced = true;
    controller.reposition();
    EXPECT_TRUE(placedOnLeft());
}

} // namespace
} // namespace lumavert
