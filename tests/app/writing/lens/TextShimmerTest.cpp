#include "app/writing/lens/TextShimmer.h"
#include "app/ui/AppearanceMode.h"
#include "app/writing/lens/LensModule.h"
#include "app/writing/lens/ShimmerModel.h"
#include "tests/app/ui/UiTestSupport.h"

#include <QDir>
#include <QQmlContext>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Phase = ShimmerModel::Phase;

TEST(ShimmerModelTest, LinesGrowInOneAfterAnotherAndAtOnceWithReducedMotion)
{
    struct Case
    {
        double t;
        int index;
        bool reduceMotion;
        double progress;
    };
    const Case cases[] = {
        { 0, 0, false, 0 },
        { 0.14, 0, false, 1 - 0.125 },
        { 0.28, 0, false, 1 },
        { 0.224, 1, false, 0 },
        { 0.504, 1, false, 1 },
        { 0, 3, true, 1 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ShimmerModel::progress(c.t, c.index, c.reduceMotion), c.progress, 1e-9)
            << c.t << " line " << c.index;
}

TEST(ShimmerModelTest, SweepBandEntersBeforeTheLineAndRestsPastItsEnd)
{
    EXPECT_EQ(ShimmerModel::bandWidth(100), 48);
    EXPECT_EQ(ShimmerModel::bandWidth(200), 70);
    EXPECT_EQ(ShimmerModel::bandWidth(1000), 120);
    const double w = 200;
    const double band = 70;
    EXPECT_NEAR(ShimmerModel::bandOffset(0, 0, w, Phase::working), -band, 1e-9);
    EXPECT_NEAR(
        ShimmerModel::bandOffset(0.45, 0, w, Phase::working), (w + band) * 0.5 - band, 1e-9);
    // Past the sweep the band waits beyond the trailing edge until the period comes round.
    EXPECT_NEAR(ShimmerModel::bandOffset(1.0, 0, w, Phase::working), w, 1e-9);
    EXPECT_NEAR(ShimmerModel::bandOffset(1.15, 0, w, Phase::working), -band, 1e-9);
    // Each line runs 0.08 s ahead of the one above; the landed sweep is faster.
    EXPECT_NEAR(ShimmerModel::bandOffset(0.37, 1, w, Phase::working),
        ShimmerModel::bandOffset(0.45, 0, w, Phase::working), 1e-9);
    EXPECT_NEAR(ShimmerModel::bandOffset(0.25, 0, w, Phase::landed), (w + band) * 0.5 - band, 1e-9);
    EXPECT_EQ(ShimmerModel::cornerRadius(6), 2);
    EXPECT_EQ(ShimmerModel::cornerRadius(30), 4);
}

// A shimmer whose delays wait for the test to run them.
class TextShimmerTest : public ::testing::Test
{
protected:
    struct Pending
    {
        int ms;
        std::function<void()> action;
    };

    TextShimmer shimmer { [this](int ms, QObject*, std::function<void()> action) {
                             pending.push_back({ ms, std::move(action) });
                         },
        false };
    std::vector<Pending> pending;

    // Runs what was scheduled so far, in order, and returns their delays.
    std::vector<int> runPending()
    {
        std::vector<int> delays;
        while (!pending.empty()) {
            auto batch = std::move(pending);
            pending.clear();
            for (auto& p : batch) {
                delays.push_back(p.ms);
                p.action();
            }
        }
        return delays;
    }

    const QList<QRectF> twoLines { QRectF(100, 200, 300, 20), QRectF(100, 224, 180, 20) };
};

TEST_F(TextShimmerTest, ShowCoversTheLinesWithAMarginAndGivesThemInPanelCoordinates)
{
    shimmer.show({}, Phase::working);
    EXPECT_EQ(shimmer.generation(), 0);
    EXPECT_FALSE(shimmer.isVisible());

    shimmer.show(twoLines, Phase::working);
    EXPECT_EQ(shimmer.generation(), 1);
    EXPECT_EQ(shimmer.frame(), QRectF(94, 196, 312, 52));
    EXPECT_EQ(
        shimmer.model().lines(), (QList<QRectF> { QRectF(6, 4, 300, 20), QRectF(6, 28, 180, 20) }));
    EXPECT_EQ(shimmer.model().phase(), Phase::working);
}

TEST_F(TextShimmerTest, LandedFinishSweepsThenFadesToIdle)
{
    shimmer.show(twoLines, Phase::working);
    shimmer.finish(true);
    EXPECT_EQ(shimmer.model().phase(), Phase::landed);
    EXPECT_EQ(runPending(), (std::vector<int> { 550, 350 }));
    EXPECT_EQ(shimmer.model().phase(), Phase::idle);
    EXPECT_FALSE(shimmer.isVisible());
}

TEST_F(TextShimmerTest, FinishLeavesAnythingButAVisibleWorkingShimmerAlone)
{
    shimmer.finish(true);
    EXPECT_TRUE(pending.empty()) << "nothing shown";
    shimmer.show(twoLines, Phase::written);
    shimmer.finish(false);
    EXPECT_EQ(shimmer.model().phase(), Phase::written);
    EXPECT_TRUE(pending.empty());
    shimmer.show(twoLines, Phase::working);
    shimmer.finish(false);
    EXPECT_EQ(runPending(), (std::vector<int> { 350 }));
    EXPECT_EQ(shimmer.model().phase(), Phase::idle);
}

TEST_F(TextShimmerTest, AShowDuringALandingOrAFadeKeepsTheNewShimmerUp)
{
    shimmer.show(twoLines, Phase::working);
    shimmer.finish(true);
    shimmer.show(twoLines, Phase::working);
    runPending();
    EXPECT_TRUE(shimmer.isVisible());
    EXPECT_EQ(shimmer.model().phase(), Phase::working);

    shimmer.hide();
    shimmer.show(twoLines, Phase::working);
    runPending();
    EXPECT_TRUE(shimmer.isVisible());
    EXPECT_EQ(shimmer.model().phase(), Phase::working);
}

TEST_F(TextShimmerTest, FlashHidesAfterADelayThatGrowsWithTheLines)
{
    EXPECT_EQ(TextShimmer::flashMilliseconds(1), 1220);
    EXPECT_EQ(TextShimmer::flashMilliseconds(2), 1440);
    EXPECT_EQ(TextShimmer::flashMilliseconds(3), 1500);
    EXPECT_EQ(TextShimmer::flashMilliseconds(5), 1500);
    shimmer.flash(twoLines);
    EXPECT_EQ(shimmer.model().phase(), Phase::written);
    EXPECT_EQ(runPending(), (std::vector<int> { 1440, 350 }));
    EXPECT_EQ(shimmer.model().phase(), Phase::idle);
}

// The view drawn light and dark in each phase, with no QML warning; saved for a person to look
// at when LUMAVERT_SCREENSHOT_DIR is set.
TEST(ShimmerViewTest, EveryPhaseDrawsLightAndDark)
{
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        for (const Phase phase : { Phase::working, Phase::landed, Phase::written }) {
            ShimmerModel model;
            model.setLines({ QRectF(6, 4, 300, 20), QRectF(6, 28, 180, 20) });
            model.setPhase(phase);
            QmlHarness h([](QQmlEngine& engine) { LensModule::prepare(engine); }, QSize(312, 52));
            h.engine().rootContext()->setContextProperty(QStringLiteral("shimmerModel"), &model);
            QQuickItem* root
                = h.load("import QtQuick\nimport Lumavert.Lens\nimport Lumavert.Ui\n"
                         "Rectangle { anchors.fill: parent; color: Tokens.canvas\n"
                         "  ShimmerView { objectName: 'view'; anchors.fill: parent;"
                         " model: shimmerModel; snapshotMode: true; stillTime: 0.5 } }\n");
            ASSERT_TRUE(root);
            auto* underline = h.find("underline");
            ASSERT_TRUE(underline);
            EXPECT_EQ(underline->isVisible(), phase == Phase::written);
            if (phase == Phase::written) {
                EXPECT_NEAR(underline->width(), 300, 0.5) << "grown in by then";
            }
            EXPECT_TRUE(QmlHarness::messages().isEmpty())
                << QmlHarness::messages().join('\n').toStdString();
            if (!shots.isEmpty()) {
                QDir().mkpath(shots);
                h.grab().scaled(624, 104).save(QDir(shots).filePath(
                    QStringLiteral("shimmer-%1-%2.png")
                        .arg(model.phaseName(), AppearanceModes::rawValue(mode))));
            }
        }
    }
    sharedStore().setAppearance(AppearanceMode::system);
}

} // namespace
} // namespace lumavert
