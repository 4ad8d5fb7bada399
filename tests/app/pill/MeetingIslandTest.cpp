#include "app/pill/MeetingIsland.h"
#include "app/pill/PillViewModel.h"
#include "app/pill/RestingPill.h"
#include "app/pill/SuggestionPill.h"
#include "core/foundation/NotificationCenter.h"
#include "platform/fake/FakeClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

// The recording as a test sets it.
class FakeIslandSource final : public MeetingIslandSource
{
public:
    float mic = 0;
    float system = 0;
    std::optional<Live> call;
    std::optional<Line> last;
    bool paused = false;

    float micLevel() const override { return mic; }
    float systemLevel() const override { return system; }
    std::optional<Live> live() const override { return call; }
    std::optional<Line> lastTranscriptLine() const override { return last; }
    bool liveTranscriptPaused() const override { return paused; }
};

class MeetingIslandTest : public testing::Test
{
protected:
    MeetingIslandTest()
    {
        id = NotificationCenter::defaultCenter().observe(RestingPill::actionNotification,
            [this](const QVariant& object) { actions << object.toString(); });
    }
    ~MeetingIslandTest() override { NotificationCenter::defaultCenter().remove(id); }

    void openIsland(MeetingIsland& island)
    {
        island.pointerEntered();
        clock.advance(MeetingIsland::openDelay);
        ASSERT_TRUE(island.isOpen());
    }

    FakeClock clock;
    QStringList actions;
    NotificationCenter::ObserverId id {};
};

TEST(SuggestionPillClockText, MinutesUnderAnHourThenHours)
{
    const struct
    {
        double seconds;
        const char* text;
    } cases[] = {
        { 0, "0:00" },
        { -5, "0:00" },
        { 59.9, "0:59" },
        { 61, "1:01" },
        { 65, "1:05" },
        { 3599, "59:59" },
        { 3600, "1:00:00" },
        { 36000, "10:00:00" },
        { 45600, "12:40:00" },
        // Hours have no upper limit.
        { 360000, "100:00:00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuggestionPill::clockText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    EXPECT_EQ(
        SuggestionPill::accessibilityLabel(QStringLiteral("Zoom")), "Zoom. Take meeting notes?");
}

TEST_F(MeetingIslandTest, CountsUpEverySecondFromTheRecordingsStart)
{
    MeetingIsland island(clock, clock.now().addSecs(-65).addMSecs(-400));
    EXPECT_EQ(island.clockText(), QStringLiteral("1:05"));
    QSignalSpy ticks(&island, &MeetingIsland::clockChanged);
    clock.advance(599ms);
    EXPECT_EQ(ticks.size(), 0);
    clock.advance(1ms);
    EXPECT_EQ(ticks.size(), 1);
    EXPECT_EQ(island.clockText(), QStringLiteral("1:06"));
    clock.advance(1s);
    EXPECT_EQ(island.clockText(), QStringLiteral("1:07"));
    EXPECT_EQ(island.accessibilityLabel(), QStringLiteral("Taking meeting notes"));
    // A start in the future reads 0:00; an hour on shows hours.
    MeetingIsland early(clock, clock.now().addSecs(30));
    EXPECT_EQ(early.clockText(), QStringLiteral("0:00"));
    MeetingIsland long_(clock, clock.now().addSecs(-3725));
    EXPECT_EQ(long_.clockText(), QStringLiteral("1:02:05"));
}

TEST_F(MeetingIslandTest, OpensWhenThePointerRestsAndClosesAfterItLeaves)
{
    MeetingIsland island(clock, clock.now());
    island.pointerEntered();
    clock.advance(249ms);
    EXPECT_FALSE(island.isOpen());
    // Passing over it quickly leaves it collapsed.
    island.pointerExited();
    clock.advance(1s);
    EXPECT_FALSE(island.isOpen());

    island.pointerEntered();
    clock.advance(250ms);
    EXPECT_TRUE(island.isOpen());
    // Out and back within the close delay: no flicker.
    island.pointerExited();
    clock.advance(399ms);
    island.pointerEntered();
    clock.advance(1s);
    EXPECT_TRUE(island.isOpen());
    island.pointerExited();
    clock.advance(399ms);
    EXPECT_TRUE(island.isOpen());
    clock.advance(1ms);
    EXPECT_FALSE(island.isOpen());
}

TEST_F(MeetingIslandTest, AClickOpensAtOnce)
{
    MeetingIsland island(clock, clock.now());
    island.clicked();
    EXPECT_TRUE(island.isOpen());
    // Once open, a click on the island itself changes nothing.
    island.clicked();
    EXPECT_TRUE(island.isOpen());
}

TEST_F(MeetingIslandTest, StoppingTakesASecondPressWithinTheWindow)
{
    MeetingIsland island(clock, clock.now());
    openIsland(island);
    EXPECT_EQ(island.stopTitle(), QStringLiteral("Stop"));
    EXPECT_EQ(island.stopLabel(), QStringLiteral("Stop meeting notes"));
    island.stopPressed();
    EXPECT_TRUE(actions.isEmpty());
    EXPECT_TRUE(island.confirmingStop());
    EXPECT_EQ(island.stopTitle(), QStringLiteral("Stop notes?"));
    EXPECT_EQ(island.stopLabel(), QStringLiteral("Click again to stop meeting notes"));
    // Left alone, the question goes away and a press starts over.
    clock.advance(2999ms);
    EXPECT_TRUE(island.confirmingStop());
    clock.advance(1ms);
    EXPECT_FALSE(island.confirmingStop());
    EXPECT_EQ(island.stopTitle(), QStringLiteral("Stop"));
    island.stopPressed();
    EXPECT_TRUE(actions.isEmpty());
    clock.advance(1s);
    island.stopPressed();
    EXPECT_EQ(actions, QStringList { QStringLiteral("stopMeetingNotes") });

    island.notesPressed();
    EXPECT_EQ(actions.last(), QStringLiteral("openMeetingNotes"));
    EXPECT_EQ(island.notesTitle(), QStringLiteral("Open the notepad"));
}

TEST_F(MeetingIslandTest, EachFirstPressKeepsItsOwnReset)
{
    MeetingIsland island(clock, clock.now());
    openIsland(island);
    island.stopPressed();
    // Collapse and reopen, then a new first press at 2 s.
    island.pointerExited();
    clock.advance(MeetingIsland::closeDelay);
    EXPECT_FALSE(island.confirmingStop());
    island.clicked();
    clock.advance(2000ms - MeetingIsland::closeDelay);
    island.stopPressed();
    EXPECT_TRUE(island.confirmingStop());
    // The reset of the first press still ends it at 3 s.
    clock.advance(1s);
    EXPECT_FALSE(island.confirmingStop());
}

TEST_F(MeetingIslandTest, ComingBackWithinTheCloseDelayKeepsTheConfirmation)
{
    MeetingIsland island(clock, clock.now());
    openIsland(island);
    island.stopPressed();
    island.pointerExited();
    clock.advance(399ms);
    island.pointerEntered();
    clock.advance(1s);
    EXPECT_TRUE(island.isOpen());
    EXPECT_TRUE(island.confirmingStop());
    island.stopPressed();
    EXPECT_EQ(actions, QStringList { QStringLiteral("stopMeetingNotes") });
}

TEST_F(MeetingIslandTest, TheOpenNotificationTakesOnlyABoolean)
{
    const struct
    {
        const char* name;
        QVariant object;
        bool open;
    } cases[] = {
        { "true", QVariant(true), true },
        { "false", QVariant(false), false },
        { "none", QVariant(), false },
        { "a text", QVariant(QStringLiteral("true")), false },
        { "a number", QVariant(1), false },
    };
    for (const auto& c : cases) {
        MeetingIsland island(clock, clock.now());
        openIsland(island);
        island.stopPressed();
        NotificationCenter::defaultCenter().post(MeetingIsland::openNotification, c.object);
        EXPECT_EQ(island.isOpen(), c.open) << c.name;
        // Collapsing drops the confirmation; staying open keeps it.
        EXPECT_EQ(island.confirmingStop(), c.open) << c.name;
    }
    MeetingIsland closed(clock, clock.now());
    NotificationCenter::defaultCenter().post(MeetingIsland::openNotification, QVariant(true));
    EXPECT_TRUE(closed.isOpen());
}

TEST_F(MeetingIslandTest, TitleAndSubtitleFollowTheCall)
{
    using Live = MeetingIslandSource::Live;
    using Caption = MeetingIslandSource::CaptionLine;
    using Line = MeetingIslandSource::Line;
    const struct
    {
        const char* name;
        std::optional<Live> live;
        std::optional<Line> last;
        const char* title;
        const char* subtitle;
        bool paused = false;
    } cases[] = {
        // Until a line comes, the island says what the notepad says: lines come as parts of
        // the call are transcribed, as people speak only while captions are read.
        { "nothing", std::nullopt, std::nullopt, "Notes",
            "Notes on. Lines show here a few minutes in, as each part of the call is "
            "transcribed." },
        { "the live transcript paused", std::nullopt, std::nullopt, "Notes",
            "Notes on. No transcript yet.", true },
        { "a call, nothing said", Live { "Zoom", {}, std::nullopt }, std::nullopt, "Notes",
            "Notes on your Zoom call. Lines show here a few minutes in, as each part of the call "
            "is transcribed." },
        { "one speaker", Live { "Zoom", { "Ana" }, std::nullopt }, std::nullopt, "Ana",
            "Notes on your Zoom call. Lines show here a few minutes in, as each part of the call "
            "is transcribed." },
        { "three speakers", Live { "Meet", { "Ana", "Ben", "Cy" }, std::nullopt }, std::nullopt,
            "Ana, Ben",
            "Notes on your Meet call. Lines show here a few minutes in, as each part of the call "
            "is transcribed." },
        { "captions read, a stale line", Live { "Zoom", {}, Caption { "Ana", "Hello all", 55 } },
            std::nullopt, "Notes", "Notes on your Zoom call. Lines show here as people speak." },
        // The recording has run 100 s: a caption changed at 56 s is 44 s old, at 55 s 45 s.
        { "a fresh caption", Live { "Zoom", {}, Caption { "Ana", "Hello all", 56 } },
            Line { "Ben", "Earlier" }, "Notes", "Ana: Hello all" },
        { "a stale caption", Live { "Zoom", {}, Caption { "Ana", "Hello all", 55 } },
            Line { "Ben", "Earlier" }, "Notes", "Ben: Earlier" },
        { "the transcript alone", std::nullopt, Line { "Ben", "Earlier" }, "Notes",
            "Ben: Earlier" },
    };
    for (const auto& c : cases) {
        FakeIslandSource source;
        source.call = c.live;
        source.last = c.last;
        source.paused = c.paused;
        MeetingIsland island(clock, clock.now().addSecs(-100), &source);
        EXPECT_EQ(island.title(), QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(island.subtitle(), QString::fromUtf8(c.subtitle)) << c.name;
    }
}

TEST_F(MeetingIslandTest, ACaptionGoesStaleWithTimeAlone)
{
    FakeIslandSource source;
    source.call = MeetingIslandSource::Live { "Zoom", {},
        MeetingIslandSource::CaptionLine { "Ana", "Hello", 0 } };
    MeetingIsland island(clock, clock.now(), &source);
    QSignalSpy lines(&island, &MeetingIsland::linesChanged);
    clock.advance(44s);
    EXPECT_EQ(island.subtitle(), QStringLiteral("Ana: Hello"));
    clock.advance(1s);
    EXPECT_GT(lines.size(), 0);
    EXPECT_EQ(island.subtitle(), "Notes on your Zoom call. Lines show here as people speak.");
    // A change of the call is told at once.
    lines.clear();
    emit source.linesChanged();
    EXPECT_EQ(lines.size(), 1);
}

TEST_F(MeetingIslandTest, SubtitleDirectionFollowsItsFirstLetter)
{
    const struct
    {
        const char* text;
        bool rightToLeft;
    } cases[] = {
        { "Hello there", false },
        { "שלום לכולם", true },
        { "مرحبا بالجميع", true },
        // Digits and marks before the first letter do not count.
        { "12, «שלום»", true },
        { "12 Hello שלום", false },
        { "", false },
    };
    for (const auto& c : cases) {
        FakeIslandSource source;
        source.last = MeetingIslandSource::Line { QString(), QString::fromUtf8(c.text) };
        MeetingIsland island(clock, clock.now(), &source);
        // The subtitle reads ": " + text: its first letter is the text's.
        EXPECT_EQ(island.subtitleRightToLeft(), c.rightToLeft) << c.text;
    }
}

TEST_F(MeetingIslandTest, BarsFollowTheLouderTrack)
{
    const struct
    {
        float mic;
        float system;
        std::array<double, 4> heights;
    } cases[] = {
        { 0, 0, { 3, 3, 3, 3 } },
        { 0.625f, 0, { 9.05, 14, 11.25, 7.95 } },
        { 0.1f, 0.625f, { 9.05, 14, 11.25, 7.95 } },
        { 3, 0, { 9.05, 14, 11.25, 7.95 } },
        { 0.3125f, 0, { 6.025, 8.5, 7.125, 5.475 } },
    };
    for (const auto& c : cases) {
        FakeIslandSource source;
        source.mic = c.mic;
        source.system = c.system;
        MeetingIsland island(clock, clock.now(), &source);
        const QVariantList heights = island.barHeights();
        ASSERT_EQ(heights.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(heights.at(i).toDouble(), c.heights.at(std::size_t(i)), 1e-4)
                << c.mic << " " << c.system << " bar " << i;
    }
    // Without a source the bars rest.
    MeetingIsland alone(clock, clock.now());
    EXPECT_DOUBLE_EQ(alone.barHeights().at(1).toDouble(), 3);
}

TEST_F(MeetingIslandTest, TheCallOfferPostsOnlyRealActions)
{
    PillModel model;
    PillViewModel viewModel(model, clock);
    for (const char* raw : { "startMeetingNotes", "notNow", "muteSuggestedApp", "Start", "" })
        viewModel.pressOffer(QString::fromLatin1(raw));
    EXPECT_EQ(actions,
        (QStringList { QStringLiteral("startMeetingNotes"), QStringLiteral("notNow"),
            QStringLiteral("muteSuggestedApp") }));
    EXPECT_EQ(viewModel.actionTitle(QStringLiteral("notNow")), QStringLiteral("Not now"));
    EXPECT_EQ(viewModel.actionTitle(QStringLiteral("nope")), QString());
}

} // namespace
} // namespace lumavert
