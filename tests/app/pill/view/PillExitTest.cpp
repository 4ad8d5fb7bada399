#include "app/pill/MeetingIsland.h"
#include "app/pill/PillModel.h"
#include "app/pill/PillViewModel.h"
#include "app/pill/RestingPill.h"
#include "app/pill/qml/PillContent.h"
#include "core/foundation/NotificationCenter.h"
#include "platform/fake/FakeClock.h"
#include "tests/app/pill/view/SteppedAnimations.h"
#include "tests/app/ui/UiTestSupport.h"

#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace lumavert {
namespace {

// Longer than any of the pill's transitions.
constexpr int settleTime = 1200;

class PillExitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sharedStore().setAppearance(AppearanceMode::light);
        sharedStore().setPillStyle(PillStyle::soft);
    }
    void TearDown() override
    {
        fakeDesktop().setFacts({});
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join(QLatin1Char('\n')).toStdString();
    }

    void setReduceMotion(bool on)
    {
        AppearanceFacts facts;
        facts.reduceMotion = on;
        fakeDesktop().setFacts(facts);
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
    SteppedAnimations animations;
    QQuickItem* root = nullptr;

    QQuickItem* load()
    {
        harness.engine().rootContext()->setContextProperty(QStringLiteral("pillModel"), &model);
        harness.engine().rootContext()->setContextProperty(
            QStringLiteral("pillViewModel"), &viewModel);
        root = harness.load("import QtQuick\nimport Lumavert.Pill\n"
                            "PillView { model: pillModel; viewModel: pillViewModel }");
        EXPECT_NE(root, nullptr) << QmlHarness::messages().join(QLatin1Char('\n')).toStdString();
        // Let entrances end, so what follows sees only the change under test.
        animations.step(settleTime);
        return root;
    }
    QQuickItem* item(const char* objectName)
    {
        return harness.find(QString::fromLatin1(objectName));
    }
    QRectF drawn(QQuickItem* piece) const
    {
        return piece->mapRectToItem(root, QRectF(QPointF(), piece->size()));
    }
    QRectF region() const { return root->property("inputRect").toRectF(); }
    static double number(QQuickItem* piece, const char* name)
    {
        return piece->property(name).toDouble();
    }
    void click(const QPointF& at)
    {
        QTest::mouseClick(&harness.window(), Qt::LeftButton, {}, at.toPoint());
        harness.settle();
    }
};

// How a piece moves as it goes: it shrinks towards `scaleTo`, sinks towards `sinkTo`, and holds
// one point of itself still.
enum class Anchor { bottomCentre, centre, trailing, leading };

struct ExitCase
{
    const char* name;
    std::function<void(PillModel&)> from;
    std::function<void(PillModel&)> to;
    const char* piece;
    double scaleTo;
    double sinkTo;
    Anchor anchor;
};

class PillExits : public PillExitTest,
                  public ::testing::WithParamInterface<std::tuple<ExitCase, bool>>
{
};

TEST_P(PillExits, ALeavingPieceMovesAsItsStateSaysTakesNoClicksAndGoes)
{
    const auto& [c, reduceMotion] = GetParam();
    setReduceMotion(reduceMotion);
    c.from(model);
    ASSERT_TRUE(load());
    QPointer<QQuickItem> piece = item(c.piece);
    ASSERT_TRUE(piece && piece->isVisible()) << c.piece;
    const QRectF before = drawn(piece);
    ASSERT_TRUE(region().contains(before.center()));

    c.to(model);
    harness.settle();
    ASSERT_TRUE(piece->isVisible()) << "gone at once";
    EXPECT_TRUE(piece->property("leaving").toBool());
    EXPECT_FALSE(piece->isEnabled());
    EXPECT_FALSE(region().contains(before.center()));

    animations.step(3 * SteppedAnimations::frame);
    const double fade = number(piece, "enterOpacity");
    EXPECT_GT(fade, 0);
    EXPECT_LT(fade, 1);
    const double scale = number(piece, "enterScale");
    const double sink = number(piece, "enterRise");
    if (reduceMotion || c.scaleTo == 1) {
        EXPECT_DOUBLE_EQ(scale, 1);
    } else {
        EXPECT_LT(scale, 1);
        // A spring may swing a little past where it goes.
        EXPECT_GT(scale, c.scaleTo - 0.05);
    }
    if (reduceMotion || c.sinkTo == 0) {
        EXPECT_DOUBLE_EQ(sink, 0);
    } else {
        EXPECT_GT(sink, 0);
        EXPECT_LT(sink, c.sinkTo + 1);
    }
    const QRectF now = drawn(piece);
    switch (c.anchor) {
    case Anchor::bottomCentre:
        EXPECT_NEAR(now.center().x(), before.center().x(), 0.01);
        EXPECT_NEAR(now.bottom(), before.bottom() + sink, 0.01);
        break;
    case Anchor::centre:
        EXPECT_NEAR(now.center().x(), before.center().x(), 0.01);
        EXPECT_NEAR(now.center().y(), before.center().y(), 0.01);
        break;
    case Anchor::trailing:
        EXPECT_NEAR(now.right(), before.right(), 0.01);
        EXPECT_NEAR(now.center().y(), before.center().y(), 0.01);
        break;
    case Anchor::leading:
        EXPECT_NEAR(now.left(), before.left(), 0.01);
        EXPECT_NEAR(now.center().y(), before.center().y(), 0.01);
        break;
    }
    animations.step(3 * SteppedAnimations::frame);
    EXPECT_LT(number(piece, "enterOpacity"), fade) << "fades on";

    // Reduce motion makes every exit a fade of 0.15 s.
    animations.step(reduceMotion ? 150 - 4 * SteppedAnimations::frame : settleTime);
    EXPECT_FALSE(piece && piece->isVisible());
}

INSTANTIATE_TEST_SUITE_P(EveryPiece, PillExits,
    ::testing::Combine(
        ::testing::Values(ExitCase { "activePillFades",
                              [](PillModel& m) { m.setState(PillState::listening(false)); },
                              [](PillModel& m) { m.setState(PillState::hidden()); }, "activePill",
                              1, 0, Anchor::bottomCentre },
            ExitCase { "landingBarFades", [](PillModel& m) { m.setState(PillState::landing()); },
                [](PillModel& m) { m.setState(PillState::idleDot()); }, "activePill", 1, 0,
                Anchor::bottomCentre },
            ExitCase { "successShrinksAboutItsCentre",
                [](PillModel& m) { m.setState(PillState::success(3)); },
                [](PillModel& m) { m.setState(PillState::idleDot()); }, "successPill", 0.7, 0,
                Anchor::centre },
            ExitCase { "noticeSinks",
                [](PillModel& m) { m.setState(PillState::notice(QStringLiteral("Saved"))); },
                [](PillModel& m) { m.setState(PillState::hidden()); }, "messagePill", 0.94, 6,
                Anchor::bottomCentre },
            ExitCase { "errorSinks",
                [](PillModel& m) {
                    m.setState(PillState::error(QStringLiteral("Request timed out")));
                },
                [](PillModel& m) { m.setState(PillState::idleDot()); }, "messagePill", 0.94, 6,
                Anchor::bottomCentre },
            ExitCase { "celebrationSinks",
                [](PillModel& m) {
                    m.setState(PillState::celebration(
                        QStringLiteral("1,000 words"), QStringLiteral("checkmark.circle.fill")));
                },
                [](PillModel& m) { m.setState(PillState::hidden()); }, "messagePill", 0.94, 6,
                Anchor::bottomCentre },
            ExitCase { "timerShrinksIntoThePill",
                [](PillModel& m) { m.setState(PillState::listening(true)); },
                [](PillModel& m) { m.setState(PillState::processing()); }, "handsFreeTimer", 0.4, 0,
                Anchor::trailing },
            ExitCase { "stopShrinksIntoThePill",
                [](PillModel& m) { m.setState(PillState::listening(true)); },
                [](PillModel& m) { m.setState(PillState::processing()); }, "stopButton", 0.4, 0,
                Anchor::leading },
            ExitCase { "callOfferSinks",
                [](PillModel& m) { m.setState(PillState::suggestion(QStringLiteral("Zoom"))); },
                [](PillModel& m) { m.setState(PillState::idleDot()); }, "suggestionLoader", 0.94, 6,
                Anchor::bottomCentre }),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<ExitCase, bool>>& test) {
        return std::string(std::get<0>(test.param).name)
            + (std::get<1>(test.param) ? "_reduceMotion" : "");
    });

TEST_F(PillExitTest, LeavingPiecesGiveTheirClicksBackAtOnce)
{
    QStringList posted;
    QObject context;
    NotificationCenter::defaultCenter().observe(
        RestingPill::stopNotification, [&](const QVariant&) { posted << QStringLiteral("stop"); },
        &context);
    model.setState(PillState::listening(true));
    ASSERT_TRUE(load());
    QQuickItem* stop = item("stopButton");
    QQuickItem* timer = item("handsFreeTimer");
    const QRectF stopRect = drawn(stop), timerRect = drawn(timer);

    model.setState(PillState::success(2));
    harness.settle();
    ASSERT_TRUE(stop->isVisible());
    click(root->mapToScene(stopRect.center()));
    EXPECT_TRUE(posted.isEmpty());
    // Only the success pill, which is coming in, takes clicks.
    EXPECT_EQ(region(), drawn(item("successPill")).united(region()));
    EXPECT_FALSE(region().intersects(stopRect));
    EXPECT_FALSE(region().intersects(timerRect));
    animations.step(settleTime);
    const QRectF success = drawn(item("successPill"));
    EXPECT_NEAR(region().width(), success.width(), 0.01);
    EXPECT_NEAR(region().height(), success.height(), 0.01);
}

TEST_F(PillExitTest, NotNowPostsItsActionAndTheOfferLeavesAsThePillRests)
{
    QStringList posted;
    QObject context;
    // As the dictation controller does: the offer is dropped and the pill rests.
    NotificationCenter::defaultCenter().observe(
        RestingPill::actionNotification,
        [&](const QVariant& object) {
            posted << object.toString();
            model.setState(PillState::idleDot());
        },
        &context);
    model.setState(PillState::suggestion(QStringLiteral("Zoom")));
    ASSERT_TRUE(load());
    QPointer<QQuickItem> offer = item("suggestionLoader");
    QQuickItem* notNow = item("offer-notNow");
    ASSERT_TRUE(notNow);
    const QPointF at = notNow->mapToScene(QPointF(notNow->width() / 2, notNow->height() / 2));
    const QRectF before = drawn(offer);

    click(at);
    EXPECT_EQ(posted, QStringList { QStringLiteral("notNow") });
    ASSERT_TRUE(offer->isVisible());
    EXPECT_TRUE(region().isEmpty());
    // A second press on the leaving offer does nothing.
    click(at);
    EXPECT_EQ(posted.size(), 1);

    animations.step(5 * SteppedAnimations::frame);
    EXPECT_GT(number(offer, "enterRise"), 0);
    EXPECT_LT(number(offer, "enterScale"), 1);
    EXPECT_LT(number(offer, "enterOpacity"), 1);
    EXPECT_GT(drawn(offer).bottom(), before.bottom());
    // It keeps its application's name while it goes.
    EXPECT_EQ(
        item("suggestionText")->property("text").toString(), QStringLiteral("Zoom — take notes?"));
    animations.step(settleTime);
    EXPECT_FALSE(offer->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(item("offer-notNow"));
}

TEST_F(PillExitTest, ALeavingPieceKeepsWhatItShowed)
{
    model.setLandsHidden(false);
    model.setState(PillState::landing());
    ASSERT_TRUE(load());
    QQuickItem* active = item("activePill");
    model.setState(PillState::hidden());
    harness.settle();
    animations.step(3 * SteppedAnimations::frame);
    // Still the landing bar, not a pill grown back to its resting size.
    EXPECT_EQ(active->size(), QSizeF(40, 8));
    EXPECT_EQ(item("activeGlass")->property("glassStyle").toString(), QStringLiteral("pillPlain"));
    EXPECT_LT(active->opacity(), 0.8);
    EXPECT_GT(active->opacity(), 0);

    model.setState(PillState::notice(QStringLiteral("Saved to drafts")));
    harness.settle();
    animations.step(settleTime);
    QQuickItem* notice = item("messagePill");
    model.setAction(PillAction::undoEdit);
    model.setState(PillState::error(QStringLiteral("Request timed out")));
    harness.settle();
    QQuickItem* error = item("messagePill");
    ASSERT_NE(error, notice) << "a new kind of message comes in beside the leaving one";
    EXPECT_TRUE(notice->isVisible() && notice->property("leaving").toBool());
    EXPECT_EQ(notice->property("before").toString(), QStringLiteral("Saved to drafts"));
    EXPECT_EQ(notice->property("actionRaw").toString(), QString());
    EXPECT_EQ(error->property("before").toString(), QStringLiteral("Request timed out"));
    EXPECT_EQ(item("actionButton")->property("visible").toBool(), true);
    animations.step(settleTime);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(error->isVisible());

    // A new text of the same kind changes in place.
    model.setState(PillState::error(QStringLiteral("No connection")));
    harness.settle();
    EXPECT_EQ(item("messagePill"), error);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(error->property("before").toString(), QStringLiteral("No connection"));
}

TEST_F(PillExitTest, TheIslandFadesOutAsItStoodAfterItsStateIsDropped)
{
    auto island = std::make_unique<MeetingIsland>(clock, clock.now().addSecs(-75));
    model.setState(PillState::meeting(island->since()));
    ASSERT_TRUE(load());
    root->setProperty("meetingIsland", QVariant::fromValue<QObject*>(island.get()));
    harness.settle();
    animations.step(settleTime);
    QPointer<QQuickItem> loader = item("islandLoader");
    ASSERT_TRUE(loader && loader->isVisible());
    EXPECT_EQ(item("meetingElapsed")->property("text").toString(), QStringLiteral("1:15"));

    // As the pill's content does: the state goes first, then the island's object.
    model.setState(PillState::idleDot());
    root->setProperty("meetingIsland", QVariant::fromValue<QObject*>(nullptr));
    island.reset();
    harness.settle();
    animations.step(3 * SteppedAnimations::frame);
    ASSERT_TRUE(loader->isVisible());
    EXPECT_EQ(item("meetingElapsed")->property("text").toString(), QStringLiteral("1:15"));
    EXPECT_GT(number(loader, "enterRise"), 0);
    animations.step(settleTime);
    EXPECT_FALSE(loader->isVisible());
}

struct SwapCase
{
    const char* name;
    std::function<void(PillModel&)> from;
    std::function<void(PillModel&)> to;
    const char* leaving;
    const char* entering;
    // The leaving piece shrinks to this about its centre (1: it only fades).
    double scaleTo;
};

class PillGraphicSwaps : public PillExitTest, public ::testing::WithParamInterface<SwapCase>
{
};

TEST_P(PillGraphicSwaps, TheOldGraphicFadesOutAsTheNewOneFadesIn)
{
    const SwapCase& c = GetParam();
    c.from(model);
    ASSERT_TRUE(load());
    QQuickItem* leaving = item(c.leaving);
    ASSERT_TRUE(leaving && leaving->isVisible());
    EXPECT_DOUBLE_EQ(leaving->opacity(), 1);
    c.to(model);
    harness.settle();
    QQuickItem* entering = c.entering ? item(c.entering) : nullptr;
    if (c.entering) {
        ASSERT_TRUE(entering && entering->isVisible());
        EXPECT_DOUBLE_EQ(entering->opacity(), 0);
    }
    animations.step(4 * SteppedAnimations::frame);
    ASSERT_TRUE(leaving->isVisible());
    EXPECT_GT(leaving->opacity(), 0);
    EXPECT_LT(leaving->opacity(), 1);
    if (c.scaleTo < 1) {
        EXPECT_LT(leaving->scale(), 1);
        EXPECT_GT(leaving->scale(), c.scaleTo - 0.05);
    }
    if (entering) {
        EXPECT_GT(entering->opacity(), 0);
        EXPECT_LT(entering->opacity(), 1);
    }
    animations.step(settleTime);
    EXPECT_FALSE(leaving->isVisible());
    if (entering) {
        EXPECT_DOUBLE_EQ(entering->opacity(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(ActiveRow, PillGraphicSwaps,
    ::testing::Values(
        SwapCase { "waveformToDots", [](PillModel& m) { m.setState(PillState::listening(false)); },
            [](PillModel& m) { m.setState(PillState::processing()); }, "waveform", "thinkingDots",
            1 },
        SwapCase { "orbToRing",
            [](PillModel& m) {
                m.setAgent(true);
                m.setState(PillState::processing());
            },
            [](PillModel& m) { m.setProgress(0.4); }, "agentOrb", "progressRing", 0.6 },
        SwapCase { "ringToOrb",
            [](PillModel& m) {
                m.setAgent(true);
                m.setState(PillState::processing());
                m.setProgress(0.4);
            },
            [](PillModel& m) { m.setProgress(std::nullopt); }, "progressRing", "agentOrb", 1 },
        SwapCase { "labelGoes",
            [](PillModel& m) {
                m.setMicWaking(true);
                m.setState(PillState::listening(false));
            },
            [](PillModel& m) { m.setMicWaking(false); }, "statusLabel", nullptr, 1 },
        SwapCase { "transcriptWaveformToDots",
            [](PillModel& m) {
                m.setPartial(QStringLiteral("send the draft"));
                m.setState(PillState::listening(false));
            },
            [](PillModel& m) { m.setState(PillState::processing()); }, "waveformSmall",
            "thinkingDotsSmall", 1 }),
    [](const ::testing::TestParamInfo<SwapCase>& test) { return test.param.name; });

TEST_F(PillExitTest, TheStatusLabelCrossFadesBetweenTexts)
{
    model.setAgent(true);
    model.setState(PillState::processing());
    model.setPhaseLabel(QStringLiteral("Reading the page"));
    ASSERT_TRUE(load());
    QQuickItem* label = item("statusLabel");
    QQuickItem* shown = item("statusLabelText");
    QQuickItem* fading = item("statusLabelFading");
    EXPECT_EQ(shown->property("text").toString(), QStringLiteral("Reading the page"));
    EXPECT_FALSE(fading->isVisible());

    model.setPhaseLabel(QStringLiteral("Filling the form"));
    harness.settle();
    animations.step(4 * SteppedAnimations::frame);
    EXPECT_EQ(shown->property("text").toString(), QStringLiteral("Filling the form"));
    EXPECT_EQ(fading->property("text").toString(), QStringLiteral("Reading the page"));
    EXPECT_GT(shown->opacity(), 0);
    EXPECT_LT(shown->opacity(), 1);
    EXPECT_GT(fading->opacity(), 0);
    EXPECT_LT(fading->opacity(), 1);
    // The label itself never dims while its words change.
    EXPECT_DOUBLE_EQ(label->opacity(), 1);
    EXPECT_DOUBLE_EQ(label->width(), shown->implicitWidth());
    animations.step(settleTime);
    EXPECT_DOUBLE_EQ(shown->opacity(), 1);
    EXPECT_FALSE(fading->isVisible());
}

TEST_F(PillExitTest, EachSuccessDrawsItsTickAfresh)
{
    model.setState(PillState::success(4));
    ASSERT_TRUE(load());
    QPointer<QQuickItem> first = item("successCheck");
    ASSERT_TRUE(first);
    model.setState(PillState::hidden());
    harness.settle();
    animations.step(settleTime);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);

    model.setState(PillState::success(5));
    harness.settle();
    QQuickItem* tick = item("successCheck");
    ASSERT_TRUE(tick);
    EXPECT_DOUBLE_EQ(number(tick, "progress"), 0);
    // Its short pause and stroke run on the clock of the pill's own entrance.
    animations.step(200);
    EXPECT_GT(number(tick, "progress"), 0);
    EXPECT_LT(number(tick, "progress"), 1);
    animations.step(settleTime);
    EXPECT_DOUBLE_EQ(number(tick, "progress"), 1);
}

struct CaptureCase
{
    const char* name;
    std::function<void(PillModel&)> from;
    std::function<void(PillModel&)> to;
    const char* piece;
};

// How far the pixels of `area` stand from the window's plain background.
double inkIn(const QImage& image, const QRect& area, QRgb background)
{
    double sum = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            sum += std::abs(qRed(pixel) - qRed(background))
                + std::abs(qGreen(pixel) - qGreen(background))
                + std::abs(qBlue(pixel) - qBlue(background));
        }
    }
    return sum;
}

class PillExitCaptures : public PillExitTest, public ::testing::WithParamInterface<AppearanceMode>
{
};

// Captures of each exit as it runs: what is drawn where the piece stood thins out frame by frame
// and is gone at the end. With LUMAVERT_SCREENSHOT_DIR set, the frames are saved side by side for
// a person to look at.
TEST_P(PillExitCaptures, ALeavingPieceThinsOutOnScreen)
{
    sharedStore().setAppearance(GetParam());
    const CaptureCase cases[] = {
        { "notice", [](PillModel& m) { m.setState(PillState::notice(QStringLiteral("Saved"))); },
            [](PillModel& m) { m.setState(PillState::hidden()); }, "messagePill" },
        { "success", [](PillModel& m) { m.setState(PillState::success(12)); },
            [](PillModel& m) { m.setState(PillState::hidden()); }, "successPill" },
        { "timer",
            [](PillModel& m) {
                m.setElapsed(75);
                m.setState(PillState::listening(true));
            },
            [](PillModel& m) { m.setState(PillState::processing()); }, "handsFreeTimer" },
        { "offer", [](PillModel& m) { m.setState(PillState::suggestion(QStringLiteral("Zoom"))); },
            [](PillModel& m) { m.setState(PillState::idleDot()); }, "suggestionLoader" },
        { "landing",
            [](PillModel& m) {
                m.setLandsHidden(false);
                m.setState(PillState::landing());
            },
            [](PillModel& m) { m.setState(PillState::hidden()); }, "activePill" },
    };
    constexpr int frames = 5;
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    QImage sheet;
    int row = 0;
    const QRect strip(110, 60, 600, 100);
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.name);
        model.setState(PillState::hidden());
        model.setAgent(false);
        if (root) {
            harness.settle();
            animations.step(settleTime);
        }
        c.from(model);
        if (!root) {
            ASSERT_TRUE(load());
        } else {
            harness.settle();
            animations.step(settleTime);
        }
        QQuickItem* piece = item(c.piece);
        ASSERT_TRUE(piece);
        const QRect area = drawn(piece).toAlignedRect().adjusted(-2, -2, 2, 2);
        const QRgb background = harness.grab().pixel(2, 2);
        c.to(model);
        harness.settle();
        std::vector<QImage> shotsOfCase;
        std::vector<double> ink;
        for (int i = 0; i < frames; ++i) {
            const QImage image = harness.grab();
            shotsOfCase.push_back(image.copy(strip));
            ink.push_back(inkIn(image, area, background));
            animations.step(3 * SteppedAnimations::frame);
        }
        animations.step(settleTime);
        const double after = inkIn(harness.grab(), area, background);
        // What stays is at most a neighbour's glow reaching into the place.
        EXPECT_LT(after, ink.front() * 0.02);
        EXPECT_GT(ink[1], after) << "gone at once";
        for (int i = 1; i < frames; ++i) {
            if (ink[i - 1] > after) {
                EXPECT_LT(ink[i], ink[i - 1]) << "frame " << i;
            }
        }
        if (!shots.isEmpty()) {
            if (sheet.isNull()) {
                sheet = QImage(strip.width() * frames, strip.height() * int(std::size(cases)),
                    QImage::Format_ARGB32);
                sheet.fill(background);
            }
            QPainter painter(&sheet);
            for (int i = 0; i < frames; ++i)
                painter.drawImage(i * strip.width(), row * strip.height(), shotsOfCase[size_t(i)]);
        }
        ++row;
    }
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        sheet.save(QDir(shots).filePath(
            QStringLiteral("pill-exits-%1.png").arg(AppearanceModes::rawValue(GetParam()))));
    }
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, PillExitCaptures,
    ::testing::Values(AppearanceMode::light, AppearanceMode::dark),
    [](const ::testing::TestParamInfo<AppearanceMode>& test) {
        return AppearanceModes::rawValue(test.param).toStdString();
    });

} // namespace
} // namespace lumavert
