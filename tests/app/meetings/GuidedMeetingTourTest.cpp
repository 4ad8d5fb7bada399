#include "app/meetings/GuidedMeetingTour.h"
#include "app/meetings/MeetingPageTexts.h"
#include "app/meetings/TourTiming.h"
#include "core/foundation/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/TestSupport.h"

#include <QObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Step = GuidedMeetingTour::Step;

// What the tour showed, as a list of what is on screen now.
class FakeStage final : public TourStage
{
public:
    void showStage() override { stage = true; }
    void hideStage() override { stage = false; }
    void showCall() override { call = true; }
    void hideCall() override { call = false; }
    std::optional<QRectF> callFrame() const override
    {
        return call ? std::optional(QRectF(100, 80, 760, 471)) : std::nullopt;
    }
    void placeRing(const std::optional<QRectF>& frame) override { ring = frame; }
    std::optional<QRectF> anchorRect(TourAnchor anchor) const override
    {
        const auto found = anchors.find(anchor);
        return found == anchors.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<QRectF> anchorWindow(TourAnchor) const override { return std::nullopt; }
    void showDemoCard(const QString& speaker) override { card = speaker; }
    void hideDemoCard() override { card.reset(); }
    void showNotepad() override { notepad = true; }
    void hideNotepad() override { notepad = false; }

    bool stage = false;
    bool call = false;
    bool notepad = false;
    std::optional<QString> card;
    std::optional<QRectF> ring;
    std::map<TourAnchor, QRectF> anchors;
};

// Clips and call audio that play for as long as the test says, on the fake clock.
class FakeSounds final : public TourSounds
{
public:
    explicit FakeSounds(FakeClock& clock)
        : clock(clock)
    {
    }
    bool playNarration(TourScript::Language, int index) override
    {
        played.push_back(index);
        if (!clips)
            return false;
        narrationEndsMs = clock.monotonicMs() + 1000;
        return true;
    }
    bool narrating() const override { return clock.monotonicMs() < narrationEndsMs; }
    void stopNarration() override { narrationEndsMs = 0; }
    bool startColleague(const TourScript&) override
    {
        if (!callAudio)
            return false;
        colleagueFromMs = clock.monotonicMs();
        return true;
    }
    bool colleaguePlaying() const override
    {
        return colleagueFromMs && colleagueTime() < callAudioSeconds;
    }
    double colleagueTime() const override
    {
        return colleagueFromMs ? double(clock.monotonicMs() - *colleagueFromMs) / 1000.0 : 0;
    }
    float colleaguePower() const override { return -10; }
    void fadeColleague(float volume, double) override { fadedTo = volume; }
    void stopColleague() override { colleagueFromMs.reset(); }

    FakeClock& clock;
    bool clips = false;
    bool callAudio = false;
    double callAudioSeconds = 34;
    qint64 narrationEndsMs = 0;
    std::optional<qint64> colleagueFromMs;
    std::vector<int> played;
    std::optional<float> fadedTo;
};

// The controller's demo recording: the demo's notes are ready a moment after the stop.
class FakeRecorder final : public TourRecorder
{
public:
    bool recordingMeeting() const override { return realMeeting; }
    bool demoRunning() const override { return demo; }
    void startDemo(const TourScript&) override
    {
        ++starts;
        demo = true;
        demoMeeting = true;
    }
    void updateDemoCall(const std::optional<CaptionMerger::Line>& line,
        const std::vector<CaptionMerger::Line>& captions, float level) override
    {
        lastLine = line;
        lastCaptions = captions;
        levels.push_back(level);
    }
    void stop() override
    {
        demo = false;
        ready = notesComeBack;
    }
    void endDemo() override
    {
        ++ends;
        demo = false;
        demoMeeting = false;
        ready = false;
    }
    bool demoMeetingReady() const override { return ready; }

    bool realMeeting = false;
    bool demo = false;
    bool demoMeeting = false;
    bool ready = false;
    bool notesComeBack = true;
    int starts = 0;
    int ends = 0;
    std::optional<CaptionMerger::Line> lastLine;
    std::vector<CaptionMerger::Line> lastCaptions;
    std::vector<float> levels;
};

class GuidedMeetingTourTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        stage = std::make_shared<FakeStage>();
        sounds = std::make_shared<FakeSounds>(clock);
        recorder = std::make_shared<FakeRecorder>();
        for (const char* name : { GuidedMeetingTour::notepadShowTab,
                 GuidedMeetingTour::notepadCatchUp, GuidedMeetingTour::notepadCloseAnswer,
                 GuidedMeetingTour::openSection, GuidedMeetingTour::islandOpen }) {
            const QString key = QString::fromLatin1(name);
            NotificationCenter::defaultCenter().observe(
                key,
                [this, key](const QVariant& object) {
                    posts << (object.isValid() ? key + " " + object.toString() : key);
                },
                &context);
        }
        NotificationCenter::defaultCenter().observe(
            QString::fromLatin1(GuidedMeetingTour::notepadSetNotes),
            [this](const QVariant& object) { typed = object.toString(); }, &context);
    }

    std::unique_ptr<GuidedMeetingTour> tour()
    {
        return std::make_unique<GuidedMeetingTour>(GuidedMeetingTour::Services {
            &clock, UserDefaults::standard(), stage, sounds, recorder });
    }
    // Moves on in 50 ms steps until the tour reaches `step` (or stops); false when it never did.
    bool runUntil(GuidedMeetingTour& t, std::optional<Step> step, int limitSeconds = 200)
    {
        for (int i = 0; i < limitSeconds * 20; ++i) {
            if (t.step() == step)
                return true;
            if (!t.step())
                return false;
            clock.advance(50ms);
        }
        return t.step() == step;
    }
    static bool flag(const QString& key)
    {
        const auto value = UserDefaults::standard()->object(key);
        return value && value->toBool();
    }

    FakeClock clock;
    QObject context;
    std::shared_ptr<FakeStage> stage;
    std::shared_ptr<FakeSounds> sounds;
    std::shared_ptr<FakeRecorder> recorder;
    QStringList posts;
    QString typed;
};

TEST_F(GuidedMeetingTourTest, WithoutAnyAudioTheWholeTourRunsAndLeavesNoDemoBehind)
{
    auto t = tour();
    EXPECT_EQ(recorder->ends, 1) << "a leftover demo meeting goes at start-up";
    std::vector<Step> seenSteps;
    QObject::connect(t.get(), &GuidedMeetingTour::stepChanged, [&] {
        if (t->step())
            seenSteps.push_back(*t->step());
    });
    t->start(TourScript::Language::english);
    EXPECT_TRUE(t->running());
    EXPECT_TRUE(stage->stage);
    EXPECT_TRUE(runUntil(*t, Step::offer));
    EXPECT_EQ(stage->card, "Maya");
    EXPECT_TRUE(stage->call);
    EXPECT_TRUE(runUntil(*t, Step::listening));
    EXPECT_TRUE(recorder->demo);
    EXPECT_EQ(typed, GuidedMeetingTour::noteText(TourScript::Language::english));
    EXPECT_TRUE(t->seen());
    const qint64 listeningFrom = clock.monotonicMs();
    EXPECT_TRUE(runUntil(*t, Step::missed));
    // The colleague's audio is missing: the call runs on the clock to the fourth line + 0.4 s.
    EXPECT_NEAR(double(clock.monotonicMs() - listeningFrom) / 1000.0, 19.0, 0.15);
    EXPECT_TRUE(runUntil(*t, Step::stop));
    EXPECT_TRUE(t->callEnded());
    EXPECT_NEAR(double(clock.monotonicMs() - listeningFrom) / 1000.0, 32.9, 0.15);
    EXPECT_EQ(recorder->levels.back(), 0.0f);
    EXPECT_TRUE(runUntil(*t, std::nullopt));

    EXPECT_EQ(seenSteps,
        (std::vector<Step> { Step::call, Step::offer, Step::island, Step::notes, Step::transcript,
            Step::listening, Step::missed, Step::ask, Step::stop, Step::summary, Step::library,
            Step::done }));
    EXPECT_EQ(sounds->played, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }));
    EXPECT_EQ(posts,
        (QStringList { "meetingNotepadShowTab My notes", "meetingNotepadShowTab Transcript",
            "meetingNotepadCatchUp", "meetingNotepadCloseAnswer",
            "ai.lumavert.openSection meetings", "meetingIslandOpen false" }));
    EXPECT_EQ(recorder->starts, 1);
    EXPECT_FALSE(recorder->demoMeeting);
    EXPECT_TRUE(flag(GuidedMeetingTour::doneKey));
    EXPECT_TRUE(flag(GuidedMeetingTour::seenKey));
    EXPECT_FALSE(stage->stage || stage->call || stage->notepad || stage->card || stage->ring);
}

TEST_F(GuidedMeetingTourTest, EscapeAtAnyStepClosesEverythingAndDoesNotCountAsDone)
{
    const std::vector<Step> steps { Step::call, Step::offer, Step::island, Step::notes,
        Step::transcript, Step::listening, Step::missed, Step::ask, Step::stop, Step::summary,
        Step::library, Step::done };
    for (Step at : steps) {
        test::freshDefaults();
        posts.clear();
        auto t = tour();
        t->start(TourScript::Language::english);
        ASSERT_TRUE(runUntil(*t, at)) << GuidedMeetingTour::rawValue(at).toStdString();
        clock.advance(100ms);
        const int ends = recorder->ends;
        t->escapePressed();
        const std::string name = GuidedMeetingTour::rawValue(at).toStdString();
        EXPECT_FALSE(t->running()) << name;
        EXPECT_EQ(recorder->ends, ends + 1) << name;
        EXPECT_FALSE(recorder->demoMeeting) << name;
        EXPECT_FALSE(stage->stage || stage->call || stage->notepad || stage->card || stage->ring)
            << name;
        EXPECT_EQ(posts.back(), "meetingIslandOpen false") << name;
        EXPECT_FALSE(flag(GuidedMeetingTour::doneKey)) << name;
        EXPECT_EQ(t->seen(), at >= Step::transcript) << name;
        // The flow stays stopped.
        const QStringList after = posts;
        clock.advance(10s);
        EXPECT_EQ(posts, after) << name;
        EXPECT_FALSE(t->running()) << name;
    }
}

TEST_F(GuidedMeetingTourTest, StartIsRefusedWhileAMeetingRecordsOrATourRuns)
{
    auto t = tour();
    recorder->realMeeting = true;
    t->start(TourScript::Language::english);
    EXPECT_FALSE(t->running());
    EXPECT_FALSE(stage->stage);

    recorder->realMeeting = false;
    t->start(TourScript::Language::english);
    ASSERT_TRUE(runUntil(*t, Step::offer));
    t->start(TourScript::Language::persian);
    EXPECT_EQ(t->step(), Step::offer);
    EXPECT_EQ(t->language(), TourScript::Language::english);
}

TEST_F(GuidedMeetingTourTest, PressingTakeNotesOnTheCardStartsTheDemoOnce)
{
    auto t = tour();
    t->start(TourScript::Language::english);
    ASSERT_TRUE(runUntil(*t, Step::offer));
    t->takeNotesPressed();
    EXPECT_EQ(recorder->starts, 1);
    EXPECT_FALSE(stage->card);
    ASSERT_TRUE(runUntil(*t, Step::notes));
    EXPECT_EQ(recorder->starts, 1);
}

TEST_F(GuidedMeetingTourTest, TheCallFollowsItsAudioAndEndsOnTheTickItStops)
{
    sounds->clips = true;
    sounds->callAudio = true;
    // The audio ends before the script's last line does.
    sounds->callAudioSeconds = 32.0;
    auto t = tour();
    t->start(TourScript::Language::english);
    ASSERT_TRUE(runUntil(*t, Step::listening));
    EXPECT_EQ(t->clockText(), "0:00");
    clock.advance(5s);
    EXPECT_GT(t->level(), 0.04);
    EXPECT_NEAR(t->elapsed(), 5.0, 0.05);
    ASSERT_TRUE(recorder->lastLine.has_value());
    EXPECT_EQ(recorder->lastLine->speaker, "Maya");
    EXPECT_EQ(sounds->fadedTo, std::nullopt);
    ASSERT_TRUE(runUntil(*t, Step::missed));
    EXPECT_EQ(sounds->fadedTo, 0.16f);
    ASSERT_TRUE(runUntil(*t, Step::ask));
    std::vector<std::pair<double, bool>> published;
    QObject watcher;
    QObject::connect(t.get(), &GuidedMeetingTour::callChanged, &watcher,
        [&] { published.emplace_back(t->elapsed(), t->callEnded()); });
    ASSERT_TRUE(runUntil(*t, Step::stop));
    const double end = TourTiming::lastLineEnd(t->script());
    const auto ended = std::find_if(
        published.begin(), published.end(), [](const auto& entry) { return entry.second; });
    ASSERT_NE(ended, published.end());
    ASSERT_NE(ended, published.begin());
    EXPECT_DOUBLE_EQ(ended->first, end + 1);
    EXPECT_LE(std::prev(ended)->first, 32.0);
    EXPECT_EQ(t->level(), 0.0);
    // The clock stops at the call's length.
    EXPECT_EQ(t->clockText(), MeetingPageTexts::clockText(end));
}

TEST_F(GuidedMeetingTourTest, TheTourWaitsAtTheStopStepUntilTheDemoNotesAreReady)
{
    recorder->notesComeBack = false;
    auto t = tour();
    t->start(TourScript::Language::english);
    ASSERT_TRUE(runUntil(*t, Step::stop));
    clock.advance(60s);
    EXPECT_EQ(t->step(), Step::stop);
    recorder->ready = true;
    EXPECT_TRUE(runUntil(*t, Step::summary));
}

TEST_F(GuidedMeetingTourTest, TheRingFollowsItsAnchorAndHidesWhileItIsAway)
{
    auto t = tour();
    t->start(TourScript::Language::english);
    ASSERT_TRUE(runUntil(*t, Step::offer));
    clock.advance(700ms);
    EXPECT_FALSE(stage->ring) << "the card's button is not on screen";
    stage->anchors[TourAnchor::cardPrimary] = QRectF(10.5, 20.25, 100, 30);
    clock.advance(40ms);
    EXPECT_EQ(stage->ring, QRectF(2, 12, 117, 47));
    stage->anchors.clear();
    clock.advance(40ms);
    EXPECT_FALSE(stage->ring);
}

TEST_F(GuidedMeetingTourTest, QuittingMidTourEndsTheDemo)
{
    auto t = tour();
    t->start(TourScript::Language::english);
    ASSERT_TRUE(runUntil(*t, Step::notes));
    EXPECT_TRUE(recorder->demoMeeting);
    t.reset();
    EXPECT_FALSE(recorder->demoMeeting);
    EXPECT_FALSE(stage->stage || stage->call || stage->notepad);
}

TEST(TourTimingTest, PreferredLanguagesPickTheScript)
{
    const std::vector<std::pair<QStringList, TourScript::Language>> cases {
        { {}, TourScript::Language::english },
        { { "fa-IR", "en-US" }, TourScript::Language::persian },
        { { "fa" }, TourScript::Language::persian },
        { { "en-GB", "fa-IR" }, TourScript::Language::english },
        { { "de" }, TourScript::Language::english },
    };
    for (const auto& [preferred, language] : cases)
        EXPECT_EQ(GuidedMeetingTour::languageFor(preferred), language)
            << preferred.join(',').toStdString();
}

TEST(TourTimingTest, LinesRevealTheirWordsAsTheyAreSpoken)
{
    TourScript script;
    script.speaker = QStringLiteral("Maya");
    script.lines = { { "one two three four", 1.0, 3.0 }, { "short  line here", 4.0, 4.2 },
        { "later", 10.0, 11.0 } };
    struct Case
    {
        double t;
        QStringList shown;
    };
    const std::vector<Case> cases {
        { 0.5, {} },
        { 1.0, { "one" } },
        { 1.6, { "one two" } },
        { 3.5, { "one two three four" } },
        // Under half a second long: its words come over the first half second.
        { 4.1, { "one two three four", "short" } },
        { 4.2, { "one two three four", "short line" } },
        { 4.6, { "one two three four", "short line here" } },
    };
    for (const Case& c : cases) {
        const auto captions = TourTiming::captionsAt(script, c.t);
        QStringList texts;
        for (const auto& line : captions.lines)
            texts << line.text;
        EXPECT_EQ(texts, c.shown) << c.t;
        EXPECT_EQ(captions.current.has_value(), !c.shown.isEmpty()) << c.t;
    }
    const auto at = TourTiming::captionsAt(script, 2.0);
    EXPECT_EQ(at.current->updated, 2.0);
    EXPECT_EQ(TourTiming::captionsAt(script, 5).lines.back().updated, 4.2);

    TourScript many;
    for (int i = 0; i < 40; ++i)
        many.lines.append({ QString::number(i), double(i), double(i) + 1 });
    const auto kept = TourTiming::captionsAt(many, 100).lines;
    ASSERT_EQ(kept.size(), 30u);
    EXPECT_EQ(kept.front().text, "10");
}

TEST(TourTimingTest, LevelsRingsAndTheCallWindow)
{
    const std::vector<std::pair<float, float>> levels { { -60, 0 }, { -50, 0 }, { -30, 0.5f },
        { -10, 1 }, { 5, 1 }, { std::numeric_limits<float>::quiet_NaN(), 0 } };
    for (const auto& [power, level] : levels)
        EXPECT_FLOAT_EQ(TourTiming::levelOfPower(power), level) << power;

    const QRectF window(0, 0, 400, 300);
    struct Ring
    {
        QRectF target;
        std::optional<QRectF> window;
        std::optional<QRectF> frame;
    };
    const std::vector<Ring> rings {
        { { 50, 50, 100, 40 }, window, QRectF(42, 42, 116, 56) },
        // Partly outside the window's inner area: clipped to it.
        { { 350, 280, 100, 40 }, window, QRectF(342, 272, 56, 26) },
        { { 500, 500, 50, 50 }, window, std::nullopt },
        { { 0.4, 0.4, 10.2, 10.2 }, std::nullopt, QRectF(-8, -8, 27, 27) },
        { { 20, 20, 1, 30 }, std::nullopt, std::nullopt },
    };
    for (const Ring& ring : rings)
        EXPECT_EQ(TourTiming::ringFrame(ring.target, ring.window), ring.frame);

    const QRectF call = TourTiming::callFrame(QRectF(0, 30, 1920, 1050));
    EXPECT_EQ(call.width(), 760);
    EXPECT_EQ(call.height(), 471);
    EXPECT_EQ(call.center(), QRectF(0, 70, 1920 - 520, 760).center());
    const QRectF small = TourTiming::callFrame(QRectF(0, 0, 1000, 600));
    EXPECT_EQ(small.width(), 480);
    EXPECT_EQ(small.height(), 298);

    EXPECT_DOUBLE_EQ(TourTiming::listeningEnd(TourScript::english()), 19.0);
    EXPECT_DOUBLE_EQ(TourTiming::lastLineEnd(TourScript::english()), 32.9);
    EXPECT_DOUBLE_EQ(TourTiming::listeningEnd(TourScript::persian()), 25.1);
    TourScript empty;
    EXPECT_DOUBLE_EQ(TourTiming::clockSeconds(empty, 12, true), 0);
    EXPECT_FALSE(TourTiming::callOver(empty, 0));
    EXPECT_TRUE(TourTiming::callOver(empty, 0.1));
}

} // namespace
} // namespace lumavert
