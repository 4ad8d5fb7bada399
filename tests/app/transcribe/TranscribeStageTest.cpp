#include "app/transcribe/TranscribeStage.h"

#include "core/foundation/NotificationCenter.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/RecordingImportQueue.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Case = ImportQueue::Stage::Case;
using Phase = RecordingWaveform::Phase;
using Stage = ImportQueue::Stage;

MeetingPiece piece(qint64 index, std::vector<Meeting::Segment> segments = {})
{
    if (segments.empty())
        segments = { { QStringLiteral("Ana"), QStringLiteral("Line of piece %1").arg(index), 1 } };
    return MeetingPiece { index, index * 30.0, 30, std::move(segments), std::nullopt };
}

class TranscribeStageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        meeting = Meeting(QUuid::createUuid(), clock.now(), false);
        meeting.duration = 600;
        ASSERT_TRUE(store.save(meeting));
    }

    std::unique_ptr<TranscribeStage> makeStage()
    {
        return std::make_unique<TranscribeStage>(meeting, store, queue, clock);
    }
    void cut(int pieces)
    {
        std::vector<qint64> ends;
        for (int i = 0; i < pieces; ++i)
            ends.push_back(qint64(i + 1) * 30 * 16000);
        store.saveCuts(ends, meeting.id);
    }
    void save(const MeetingPiece& p) { ASSERT_TRUE(store.savePiece(p, meeting.id)); }
    void advance(std::chrono::milliseconds by) { clock.advance(by); }

    FakeClock clock;
    QTemporaryDir root;
    MeetingStore store { root.path() };
    RecordingImportQueue queue { clock };
    Meeting meeting;
};

TEST(TranscribeStageRules, PhaseFollowsTheHostThenTheQueue)
{
    struct Row
    {
        const char* name;
        bool finished;
        bool sweeping;
        std::optional<Stage> stage;
        std::optional<qint64> pieceCount;
        Phase phase;
    };
    const Row rows[] = {
        { "finished wins over all", true, true, Stage::of(Case::reading), {}, Phase::finished },
        { "sweeping wins over the queue", false, true, Stage::transcribing(1, 3), {},
            Phase::sweeping },
        { "no stage, not cut yet", false, false, {}, {}, Phase::reading },
        { "no stage, already cut", false, false, {}, 4, Phase::writing },
        { "transcribing", false, false, Stage::transcribing(0, 3), {}, Phase::transcribing },
        { "waiting", false, false, Stage::of(Case::waiting), 4, Phase::reading },
        { "reading", false, false, Stage::of(Case::reading), {}, Phase::reading },
        { "matching", false, false, Stage::of(Case::matching), {}, Phase::writing },
        { "naming", false, false, Stage::of(Case::naming), {}, Phase::writing },
        { "writing", false, false, Stage::of(Case::writing), {}, Phase::writing },
    };
    for (const Row& row : rows)
        EXPECT_EQ(TranscribeStage::phaseOf(row.finished, row.sweeping, row.stage, row.pieceCount),
            row.phase)
            << row.name;
}

TEST(TranscribeStageRules, StepTitleNamesTheQueuesStep)
{
    struct Row
    {
        std::optional<Stage> stage;
        Phase phase;
        std::optional<bool> hasVideo;
        const char* title;
    };
    const Row rows[] = {
        { {}, Phase::reading, {}, "Reading the file" },
        { {}, Phase::writing, {}, "Writing notes" },
        { {}, Phase::finished, {}, "Writing notes" },
        { Stage::transcribing(2, 5), Phase::transcribing, {}, "Transcribing" },
        { Stage::of(Case::waiting), Phase::reading, true, "Waiting for the file before it" },
        { Stage::of(Case::reading), Phase::reading, true, "Taking the audio out of the video" },
        { Stage::of(Case::reading), Phase::reading, false, "Reading the file" },
        { Stage::of(Case::reading), Phase::reading, {}, "Reading the file" },
        { Stage::of(Case::matching), Phase::writing, {}, "Matching the voices" },
        { Stage::of(Case::naming), Phase::writing, {}, "Finding names" },
        { Stage::of(Case::writing), Phase::writing, {}, "Writing notes" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(TranscribeStage::stepTitleOf(row.stage, row.phase, row.hasVideo),
            QString::fromUtf8(row.title));
}

TEST(TranscribeStageRules, TimeLeftTextAtItsEdges)
{
    const std::pair<double, const char*> rows[] = {
        { 105, "About 2 min left" },
        { 90, "About 2 min left" },
        { 181, "About 4 min left" },
        { 89.9, "About a minute left" },
        { 55, "About a minute left" },
        { 54.9, "Less than a minute left" },
        { 15, "Less than a minute left" },
        { 14.9, "Almost done" },
        { 0, "Almost done" },
        { -40, "Almost done" },
    };
    for (const auto& [seconds, text] : rows)
        EXPECT_EQ(TranscribeStage::timeLeftText(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(TranscribeStageRules, TimeLeftEstimates)
{
    const QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    Meeting tenMinutes;
    tenMinutes.duration = 600;
    Meeting halfHour;
    halfHour.duration = 1800;
    ImportQueue::PartsProgress parts;
    parts.typical = 20;

    struct Row
    {
        const char* name;
        const Meeting& meeting;
        std::optional<Stage> stage;
        int done;
        std::optional<ImportQueue::PartsProgress> parts;
        std::optional<QDateTime> afterStart;
        std::optional<double> seconds;
    };
    const Row rows[] = {
        { "matching, first seen 20 s ago", tenMinutes, Stage::of(Case::matching), 0, {},
            now.addSecs(-20), 28.0 },
        { "writing, not marked yet: nothing elapsed", tenMinutes, Stage::of(Case::writing), 0, {},
            {}, 48.0 },
        { "naming long past the estimate", tenMinutes, Stage::of(Case::naming), 0, {},
            now.addSecs(-300), -252.0 },
        { "transcribing, no parts entry: 17 s a part", halfHour, Stage::transcribing(3, 12), 3, {},
            {}, 3 * 17 + 54.0 },
        { "transcribing, the queue's typical", halfHour, Stage::transcribing(3, 12), 3, parts, {},
            3 * 20 + 54.0 },
        { "four parts left make one group", halfHour, Stage::transcribing(8, 12), 8, {}, {},
            17 + 54.0 },
        { "more done than total counts as none left", halfHour, Stage::transcribing(3, 2), 3, {},
            {}, 54.0 },
        { "no stage", tenMinutes, {}, 0, {}, {}, std::nullopt },
        { "waiting", tenMinutes, Stage::of(Case::waiting), 0, {}, {}, std::nullopt },
        { "reading", tenMinutes, Stage::of(Case::reading), 0, {}, now, std::nullopt },
    };
    for (const Row& row : rows) {
        const auto left = TranscribeStage::timeLeftOf(
            row.meeting, row.stage, row.done, row.parts, row.afterStart, now);
        ASSERT_EQ(left.has_value(), row.seconds.has_value()) << row.name;
        if (left) {
            EXPECT_NEAR(*left, *row.seconds, 1e-9) << row.name;
        }
    }
}

TEST(TranscribeStageRules, LinesCountFromTheItemsStart)
{
    const MeetingPiece p { 3, 90, 30,
        { { QStringLiteral("Ana"), QStringLiteral("No start of its own"), std::nullopt },
            { QStringLiteral("Ben"), QStringLiteral("Five seconds in"), 5.5 } },
        std::nullopt };
    const auto lines = TranscribeStage::lines(p);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].start, 90.0);
    EXPECT_EQ(lines[0].speaker, QStringLiteral("Ana"));
    EXPECT_EQ(lines[0].text, QStringLiteral("No start of its own"));
    EXPECT_EQ(lines[1].start, 95.5);
    EXPECT_EQ(RecordingWaveform::timeText(*lines[0].start), QStringLiteral("1:30"));
}

TEST(TranscribeStageRules, SpeedTexts)
{
    const std::pair<double, const char*> rows[]
        = { { 1, "1×" }, { 1.25, "1.25×" }, { 1.5, "1.5×" }, { 2, "2×" }, { 0.75, "0.75×" } };
    for (const auto& [rate, text] : rows)
        EXPECT_EQ(TranscribeStage::speedText(rate), QString::fromUtf8(text));
    EXPECT_EQ(TranscribeStage::speeds, (std::array<float, 4> { 1.0f, 1.25f, 1.5f, 2.0f }));
}

TEST_F(TranscribeStageTest, ProgressFromTheQueueOrTheStore)
{
    // No cuts file: one part, none done.
    auto progress = TranscribeStage::progressOf(meeting, store, std::nullopt);
    EXPECT_EQ(progress.total, 1);
    EXPECT_EQ(progress.done, 0);
    EXPECT_EQ(progress.typical, 17);

    // Without a queue entry, the pieces the store can read count as done.
    cut(4);
    save(piece(0));
    save(piece(2));
    progress = TranscribeStage::progressOf(meeting, store, std::nullopt);
    EXPECT_EQ(progress.total, 4);
    EXPECT_EQ(progress.done, 2);
    EXPECT_TRUE(progress.active.empty());

    // With one, its sets decide; the active starts in part order.
    ImportQueue::PartsProgress parts;
    parts.total = 4;
    parts.done = { 0 };
    const QDateTime early = clock.now();
    const QDateTime late = early.addSecs(4);
    parts.active = { { 3, late }, { 1, early } };
    parts.typical = 22.5;
    progress = TranscribeStage::progressOf(meeting, store, parts);
    EXPECT_EQ(progress.total, 4);
    EXPECT_EQ(progress.done, 1);
    EXPECT_EQ(progress.active, (std::vector<QDateTime> { early, late }));
    EXPECT_EQ(progress.typical, 22.5);
}

TEST_F(TranscribeStageTest, SixSavedPiecesRevealOneAtATime)
{
    cut(6);
    for (int i = 0; i < 6; ++i)
        save(piece(i));
    queue.setStage(meeting.id, Stage::transcribing(6, 6));
    auto stage = makeStage();
    std::vector<int> shownAt;
    QObject::connect(stage.get(), &TranscribeStage::shownChanged,
        [&] { shownAt.push_back(stage->shownIndex()); });

    stage->appear();
    EXPECT_EQ(stage->shownIndex(), 0);
    EXPECT_EQ(stage->waiting().size(), 5u);

    // Five and then four waiting: the short dwell.
    advance(1749ms);
    EXPECT_EQ(stage->shownIndex(), 0);
    advance(1ms);
    EXPECT_EQ(stage->shownIndex(), 1);
    advance(1750ms);
    EXPECT_EQ(stage->shownIndex(), 2);
    // Three or fewer waiting: the full dwell.
    advance(3499ms);
    EXPECT_EQ(stage->shownIndex(), 2);
    advance(1ms);
    EXPECT_EQ(stage->shownIndex(), 3);
    advance(3500ms);
    EXPECT_EQ(stage->shownIndex(), 4);
    advance(3500ms);
    EXPECT_EQ(stage->shownIndex(), 5);
    EXPECT_TRUE(stage->turnRunning());
    // The last piece keeps its whole turn.
    advance(3499ms);
    EXPECT_TRUE(stage->turnRunning());
    advance(1ms);
    EXPECT_FALSE(stage->turnRunning());
    EXPECT_EQ(stage->shownIndex(), 5);
    EXPECT_EQ(shownAt, (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
}

TEST_F(TranscribeStageTest, PiecesArrivingWhileOneIsShown)
{
    cut(3);
    save(piece(0));
    queue.setStage(meeting.id, Stage::transcribing(1, 3));
    auto stage = makeStage();
    stage->appear();
    EXPECT_EQ(stage->shownIndex(), 0);

    // Saved during piece 0's turn: it waits for the turn to end.
    save(piece(1));
    EXPECT_EQ(stage->lastQueued(), 1);
    EXPECT_EQ(stage->shownIndex(), 0);
    advance(3500ms);
    EXPECT_EQ(stage->shownIndex(), 1);
    advance(3500ms);
    EXPECT_FALSE(stage->turnRunning());

    // Once the turns are over, a new piece shows at once.
    save(piece(2));
    EXPECT_EQ(stage->shownIndex(), 2);
    EXPECT_TRUE(stage->turnRunning());
}

TEST_F(TranscribeStageTest, OnlyItsOwnPieceNotificationsCatchUp)
{
    cut(2);
    save(piece(0));
    queue.setStage(meeting.id, Stage::transcribing(1, 2));
    auto stage = makeStage();
    stage->appear();
    ASSERT_EQ(stage->lastQueued(), 0);

    // Piece 1 reaches the disk without its own notification.
    QFile file(store.pieceJSONURL(meeting.id, 1));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(piece(1).toJson().value()).toJson());
    file.close();

    auto& center = NotificationCenter::defaultCenter();
    const QString name = QString::fromLatin1(MeetingStore::meetingPieceDidChange);
    center.post(name, QUuid::createUuid());
    center.post(name, meeting.id.toString());
    center.post(name);
    EXPECT_EQ(stage->lastQueued(), 0);
    EXPECT_TRUE(stage->waiting().empty());

    center.post(name, meeting.id);
    EXPECT_EQ(stage->lastQueued(), 1);
    EXPECT_EQ(stage->waiting(), (std::vector<qint64> { 1 }));
}

TEST_F(TranscribeStageTest, AStageBuiltAnewReplaysFromTheFirstPiece)
{
    cut(2);
    save(piece(0));
    save(piece(1));
    auto first = makeStage();
    first->appear();
    advance(3500ms);
    EXPECT_EQ(first->shownIndex(), 1);
    auto second = makeStage();
    second->appear();
    EXPECT_EQ(second->shownIndex(), 0);
    EXPECT_EQ(second->waiting(), (std::vector<qint64> { 1 }));
}

TEST_F(TranscribeStageTest, UnreadableAndEmptyPieces)
{
    cut(4);
    save(piece(0, { { QString(), QString(), std::nullopt } }));
    save(piece(2));
    queue.setStage(meeting.id, Stage::transcribing(2, 4));
    auto stage = makeStage();
    stage->appear();
    // Piece 0 has a segment (even an empty one); piece 1 is missing, so catch-up stops there.
    EXPECT_EQ(stage->lastQueued(), 0);
    EXPECT_EQ(stage->shownIndex(), 0);

    // A piece without segments is looked at but never shown.
    save(MeetingPiece { 1, 30, 30, {}, std::nullopt });
    EXPECT_EQ(stage->lastQueued(), 2);
    EXPECT_EQ(stage->waiting(), (std::vector<qint64> { 2 }));
    advance(3500ms);
    EXPECT_EQ(stage->shownIndex(), 2);

    // A waiting piece that cannot be read any more at its turn is dropped and the reveal
    // stops until the next catch-up.
    save(piece(3));
    EXPECT_EQ(stage->waiting(), (std::vector<qint64> { 3 }));
    QFile::remove(store.pieceJSONURL(meeting.id, 3));
    advance(3500ms);
    EXPECT_EQ(stage->shownIndex(), 2);
    EXPECT_TRUE(stage->waiting().empty());
    EXPECT_FALSE(stage->turnRunning());
}

TEST_F(TranscribeStageTest, NotesCardOnceTheLastPieceHadItsTurn)
{
    cut(2);
    save(piece(0));
    save(piece(1));
    queue.setStage(meeting.id, Stage::of(Case::matching));
    auto stage = makeStage();
    stage->appear();
    EXPECT_EQ(stage->phase(), Phase::writing);
    EXPECT_EQ(stage->content(), QStringLiteral("lines"));
    advance(3500ms);
    EXPECT_EQ(stage->content(), QStringLiteral("lines"));
    advance(3500ms);
    EXPECT_EQ(stage->content(), QStringLiteral("notes"));
    EXPECT_EQ(stage->notesStep(), QStringLiteral("Matching the voices"));
    queue.setStage(meeting.id, Stage::of(Case::naming));
    EXPECT_EQ(stage->notesStep(), QStringLiteral("Finding names"));
    queue.setStage(meeting.id, Stage::of(Case::writing));
    EXPECT_EQ(stage->notesStep(), QStringLiteral("Writing the summary, key points and next steps"));
    queue.setStage(meeting.id, std::nullopt);
    EXPECT_EQ(stage->notesStep(), QStringLiteral("Writing the summary, key points and next steps"));

    stage->setFinished(true);
    EXPECT_EQ(stage->content(), QStringLiteral("playback"));
}

TEST_F(TranscribeStageTest, NoCutsWhileWritingShowsTheCardAtOnce)
{
    queue.setStage(meeting.id, Stage::of(Case::writing));
    auto stage = makeStage();
    stage->appear();
    EXPECT_EQ(stage->content(), QStringLiteral("notes"));
    EXPECT_EQ(stage->progress().total, 1);
    // Before the queue reaches the notes, the lines box stays even with nothing to show.
    queue.setStage(meeting.id, Stage::of(Case::reading));
    EXPECT_EQ(stage->content(), QStringLiteral("lines"));
}

TEST_F(TranscribeStageTest, TimeLeftCountsFromTheFirstSightOfTheLastSteps)
{
    queue.setStage(meeting.id, Stage::transcribing(0, 4));
    auto stage = makeStage();
    stage->appear();
    EXPECT_FALSE(stage->afterStart());
    // 600 s: b = 48; four parts left, none saved: one group of 17 s.
    EXPECT_EQ(stage->timeLeftNow(), QStringLiteral("About a minute left"));

    advance(10s);
    queue.setStage(meeting.id, Stage::of(Case::matching));
    ASSERT_TRUE(stage->afterStart());
    EXPECT_EQ(*stage->afterStart(), clock.now());
    EXPECT_EQ(stage->timeLeftNow(), QStringLiteral("Less than a minute left"));
    advance(20s);
    // Still the first sight: 48 - 20 = 28.
    queue.setStage(meeting.id, Stage::of(Case::naming));
    EXPECT_EQ(*stage->afterStart(), clock.now().addSecs(-20));
    EXPECT_EQ(*stage->timeLeft(clock.now()), 28);
    advance(20s);
    EXPECT_EQ(stage->timeLeftNow(), QStringLiteral("Almost done"));

    // Back to waiting: no estimate, the title still there.
    queue.setStage(meeting.id, Stage::of(Case::waiting));
    EXPECT_EQ(stage->timeLeftNow(), QString());
    EXPECT_EQ(stage->stepTitle(), QStringLiteral("Waiting for the file before it"));
}

TEST_F(TranscribeStageTest, AppearingDuringTheLastStepsMarksThem)
{
    queue.setStage(meeting.id, Stage::of(Case::writing));
    auto stage = makeStage();
    advance(30s);
    EXPECT_FALSE(stage->afterStart());
    stage->appear();
    ASSERT_TRUE(stage->afterStart());
    EXPECT_EQ(*stage->afterStart(), clock.now());
}

TEST_F(TranscribeStageTest, LeavingTheScreenStopsTheReveal)
{
    cut(3);
    for (int i = 0; i < 3; ++i)
        save(piece(i));
    queue.setStage(meeting.id, Stage::transcribing(3, 3));
    auto stage = makeStage();
    stage->appear();
    stage->disappear();
    EXPECT_FALSE(stage->turnRunning());
    advance(20s);
    EXPECT_EQ(stage->shownIndex(), 0);
}

TEST_F(TranscribeStageTest, ShownLinesForTheView)
{
    cut(1);
    save(MeetingPiece { 0, 90, 30,
        { { QStringLiteral("Ana"), QStringLiteral("Hello there"), std::nullopt },
            { QStringLiteral("Ben"), QStringLiteral("שלום לכולם, מה שלומכם"), 4 },
            { QStringLiteral("Ana"), QStringLiteral("Shalom"), 65 } },
        std::nullopt });
    auto stage = makeStage();
    stage->appear();
    const QVariantList lines = stage->shownLines();
    ASSERT_EQ(lines.size(), 3);
    const QVariantMap first = lines[0].toMap();
    EXPECT_EQ(first.value(QStringLiteral("time")).toString(), QStringLiteral("1:30"));
    EXPECT_EQ(first.value(QStringLiteral("speaker")).toString(), QStringLiteral("Ana"));
    EXPECT_FALSE(first.value(QStringLiteral("rightToLeft")).toBool());
    EXPECT_TRUE(lines[1].toMap().value(QStringLiteral("rightToLeft")).toBool());
    EXPECT_EQ(lines[2].toMap().value(QStringLiteral("time")).toString(), QStringLiteral("2:35"));
    EXPECT_EQ(
        stage->shownSpeakers(), (QStringList { QStringLiteral("Ana"), QStringLiteral("Ben") }));
}

} // namespace
} // namespace lumavert
