#include "core/dictation/CaptureFaults.h"
#include "core/dictation/CaptureStop.h"
#include "core/dictation/FailedTranscription.h"
#include "core/dictation/RecordingCap.h"
#include "core/dictation/ResultInsertion.h"
#include "tests/core/dictation/FakeStageHost.h"
#include "tests/support/FakeCaptureEngine.h"
#include "tests/support/FakeInserter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

using namespace std::chrono_literals;

// Keeps what a stage's task ends with; empty while it still waits.
template<class T> QCoro::Task<void> keep(QCoro::Task<T> task, std::optional<T>* out)
{
    *out = co_await task;
}

QCoro::Task<void> keepDone(QCoro::Task<void> task, bool* done)
{
    co_await task;
    *done = true;
}

AudioCaptureResult take(double seconds, float peak, float level)
{
    AudioCaptureResult result;
    result.durationSeconds = seconds;
    result.framesWritten = qint64(seconds * 16000);
    result.peakLevel = peak;
    result.writtenPeakLevel = peak;
    result.peakIsTrustworthy = true;
    const int buffers = std::max(1, int(seconds * 10));
    for (int i = 0; i < buffers; ++i)
        result.levels.push_back(i % 2 ? 0.05f : level);
    return result;
}

class DictationStages : public ::testing::Test
{
protected:
    void SetUp() override { freshDefaults(); }
};

// Whether anything was said is decided from the take alone, before any upload: an empty take is
// silence when the key was only tapped and a microphone fault otherwise, a take too short or too
// quiet to hold words lands as silence, and only a take with speech goes on to be transcribed.
TEST_F(DictationStages, CaptureStopJudgesTheTakeBeforeAnyUpload)
{
    struct Case
    {
        const char* name;
        AudioCaptureResult take;
        std::chrono::milliseconds held;
        bool goesOn;
        DictationState state;
        std::optional<SilenceReason> silence;
        bool removed;
    };
    AudioCaptureResult empty = take(0, 0, 0);
    empty.framesWritten = 0;
    AudioCaptureResult quiet = take(2.0, 0.02f, 0.02f);
    std::fill(quiet.levels.begin(), quiet.levels.end(), 0.02f);
    const Case cases[] = {
        { "nothing written after a tap", empty, 300ms, false,
            DictationState::done(DictationOutcome::silent), SilenceReason::nothingSaid, true },
        { "nothing written after a hold", empty, 2s, false,
            DictationState::failed(DictationFailure::noAudio), std::nullopt, true },
        { "too short for a word", take(0.3, 0.7f, 0.6f), 300ms, false,
            DictationState::done(DictationOutcome::silent), SilenceReason::nothingSaid, true },
        { "room noise only", quiet, 2s, false, DictationState::done(DictationOutcome::silent),
            SilenceReason::nothingSaid, false },
        { "speech", take(2.0, 0.7f, 0.6f), 2s, true, DictationState::finalizing(), std::nullopt,
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeStageHost host(DictationState::finalizing());
        const auto run = host.makeRun();
        host.fakeClock().advance(c.held);
        CaptureStop stage(host, run);
        std::optional<std::optional<AudioCaptureResult>> out;
        keep(stage.take(SharedTask<AudioCaptureResult>::ready(c.take)), &out);

        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(out->has_value(), c.goesOn);
        EXPECT_EQ(host.state(), c.state);
        ASSERT_EQ(host.landings.size(), c.silence ? 1u : 0u);
        if (c.silence) {
            EXPECT_EQ(host.landings[0].outcome, DictationOutcome::silent);
            EXPECT_EQ(host.landings[0].silenceReason, *c.silence);
        }
        EXPECT_EQ(host.removed.size(), c.removed ? 1u : 0u);
        // Every ending lets the run go; a take with speech keeps it.
        EXPECT_EQ(host.running == run, c.goesOn);
    }
}

// A failed transcription ends the dictation its own way: silence when nothing was said, the
// request's answer of nothing, saved for the retry queue when offline, else the failure the
// pill explains.
TEST_F(DictationStages, FailedTranscriptionEndsEachFailureItsOwnWay)
{
    struct Case
    {
        const char* name;
        TranscriptionFailure failure;
        SessionPurpose purpose;
        float peak;
        DictationState state;
        QString errorCode;
        std::optional<SilenceReason> silence;
        bool answered;
    };
    const Case cases[] = {
        { "network", TranscriptionError::network(QStringLiteral("reset")),
            SessionPurpose::dictation, 0.7f, DictationState::failed(DictationFailure::network),
            QStringLiteral("network"), std::nullopt, false },
        { "key refused", TranscriptionError::auth(), SessionPurpose::dictation, 0.7f,
            DictationState::failed(DictationFailure::auth), QStringLiteral("auth"), std::nullopt,
            false },
        { "daily quota", TranscriptionError::rateLimitedDaily(), SessionPurpose::dictation, 0.7f,
            DictationState::failed(DictationFailure::quotaExhausted), QStringLiteral("quota"),
            std::nullopt, false },
        { "offline without on-device speech", TranscriptionError::offline(),
            SessionPurpose::dictation, 0.7f, DictationState::done(DictationOutcome::queuedForRetry),
            QStringLiteral("offline"), std::nullopt, false },
        { "empty from a loud take", TranscriptionError::emptyTranscript(),
            SessionPurpose::dictation, 0.7f, DictationState::failed(DictationFailure::validation),
            QStringLiteral("empty"), std::nullopt, false },
        { "empty from a quiet take", TranscriptionError::emptyTranscript(),
            SessionPurpose::dictation, 0.03f, DictationState::done(DictationOutcome::silent),
            QString(), SilenceReason::nothingSaid, false },
        { "empty from no signal at all", TranscriptionError::emptyTranscript(),
            SessionPurpose::dictation, 0.0f, DictationState::done(DictationOutcome::silent),
            QString(), SilenceReason::noSpeech, false },
        { "a reply while offline", TranscriptionError::offline(), SessionPurpose::reply, 0.7f,
            DictationState::failed(DictationFailure::network), QStringLiteral("reply_offline"),
            std::nullopt, true },
        { "an instruction that failed", TranscriptionError::timeout(), SessionPurpose::instruction,
            0.7f, DictationState::failed(DictationFailure::timeout),
            QStringLiteral("instruction_failed"), std::nullopt, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeStageHost host(DictationState::transcribing());
        const auto run = host.makeRun(c.purpose);
        run->record.peakLevel = c.peak;
        run->record.meta.audioDurationSeconds = 2.0;
        FailedTranscription stage(host, run);
        bool done = false;
        keepDone(stage.end(c.failure), &done);

        ASSERT_TRUE(done);
        EXPECT_EQ(host.state(), c.state);
        EXPECT_EQ(run->record.meta.errorCode.value_or(QString()), c.errorCode);
        const bool lands = c.state.outcome().has_value();
        ASSERT_EQ(host.landings.size(), lands ? 1u : 0u);
        if (lands) {
            EXPECT_EQ(host.landings[0].outcome, *c.state.outcome());
            EXPECT_EQ(host.landings[0].silenceReason, c.silence.value_or(SilenceReason::noSpeech));
        }
        // A request is answered with nothing, once, and the idle state owes it nothing more.
        ASSERT_EQ(host.answers.size(), c.answered ? 1u : 0u);
        if (c.answered) {
            EXPECT_EQ(host.answers[0].purpose, c.purpose);
            EXPECT_FALSE(host.answers[0].text.has_value());
        }
        EXPECT_EQ(host.handBacksDropped, c.answered ? 1 : 0);
        EXPECT_EQ(host.running, nullptr);
    }
}

// The engine's stopping faults stop only a dictation that is still recording, and say why in
// its record; a warming or ended dictation is left alone.
TEST_F(DictationStages, CaptureFaultsStopOnlyARecordingDictation)
{
    struct Case
    {
        const char* name;
        DictationState state;
        bool ended;
        bool died;
        std::optional<QString> errorCode;
        std::optional<QString> hint;
    };
    const Case cases[] = {
        { "engine died while recording", DictationState::recording(false), false, true,
            QStringLiteral("engine_died"),
            QStringLiteral("Microphone unplugged — dictating what was captured") },
        { "writes failed while recording", DictationState::recording(true), false, false,
            QStringLiteral("disk_write"), std::nullopt },
        { "engine died while warming", DictationState::warming(), false, true, std::nullopt,
            std::nullopt },
        { "engine died after the dictation ended", DictationState::recording(false), true, true,
            std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeStageHost host(c.state);
        const auto run = host.makeRun();
        if (c.ended)
            run->token.cancel();
        CaptureFaults faults(host, run);
        if (c.died)
            faults.engineDied(QStringLiteral("Microphone unplugged"));
        else
            faults.writeFailures();
        EXPECT_EQ(host.finalizes, c.errorCode ? 1 : 0);
        EXPECT_EQ(run->record.meta.errorCode, c.errorCode);
        EXPECT_EQ(host.coachingHint, c.hint);
    }
}

// A recording is warned a minute before its 30-minute cap and stopped at it, on the host's
// clock; a cancelled cap does neither.
TEST_F(DictationStages, RecordingCapWarnsThenStopsOnTheHostsClock)
{
    for (const bool cancelled : { false, true }) {
        SCOPED_TRACE(cancelled ? "cancelled" : "armed");
        FakeStageHost host(DictationState::recording(true));
        const auto run = host.makeRun();
        RecordingCap(host, run).arm();
        if (cancelled)
            run->capture.cap.cancel();

        host.fakeClock().advance(std::chrono::minutes(28));
        EXPECT_FALSE(host.coachingHint.has_value());
        host.fakeClock().advance(std::chrono::minutes(1));
        EXPECT_EQ(host.coachingHint,
            cancelled ? std::nullopt
                      : std::optional(QStringLiteral("One minute left — 30-minute limit")));
        EXPECT_EQ(host.finalizes, 0);
        host.fakeClock().advance(std::chrono::minutes(1));
        EXPECT_EQ(host.finalizes, cancelled ? 0 : 1);
    }
}

// Each insertion outcome lands as its own outcome, with the text and the folder it came from;
// the text stays the last result whatever the outcome.
TEST_F(DictationStages, ResultInsertionLandsEachInsertionOutcome)
{
    struct Case
    {
        InsertionOutcome insertion;
        DictationOutcome outcome;
        SessionMeta::Status status;
    };
    const Case cases[] = {
        { InsertionOutcome::inserted, DictationOutcome::inserted, SessionMeta::Status::inserted },
        { InsertionOutcome::fellBackToClipboard, DictationOutcome::copiedToClipboard,
            SessionMeta::Status::copiedToClipboard },
        { InsertionOutcome::frontmostChanged, DictationOutcome::awaitingChip,
            SessionMeta::Status::awaitingChip },
        { InsertionOutcome::blockedSecureField, DictationOutcome::heldForSecureField,
            SessionMeta::Status::heldSecure },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(caseName(c.outcome).toStdString());
        FakeStageHost host(DictationState::transcribing());
        auto inserter = std::make_shared<FakeInserter>();
        inserter->outcome = c.insertion;
        host.wired.insertion = inserter;
        const auto run = host.makeRun();
        run->landing.route = SnippetText {};
        ResultInsertion stage(host, run);
        bool done = false;
        keepDone(stage.insertText(QStringLiteral("See you at noon."), false), &done);

        ASSERT_TRUE(done);
        ASSERT_EQ(inserter->calls.size(), 1u);
        EXPECT_EQ(host.state(), DictationState::done(c.outcome));
        ASSERT_EQ(host.landings.size(), 1u);
        const DictationLanding& landing = host.landings[0];
        EXPECT_EQ(landing.outcome, c.outcome);
        EXPECT_EQ(landing.text, std::optional(QStringLiteral("See you at noon.")));
        EXPECT_EQ(landing.folder, std::optional(run->record.folder));
        // What earlier stages found stays in the landing.
        EXPECT_TRUE(landing.routed<SnippetText>());
        EXPECT_EQ(run->record.meta.status, c.status);
        EXPECT_EQ(host.lastResult, std::optional(QStringLiteral("See you at noon.")));
        EXPECT_EQ(host.running, nullptr);
    }
}

TEST_F(DictationStages, AnEndedRunTypesNothingAndDoesNotLand)
{
    FakeStageHost host(DictationState::transcribing());
    auto inserter = std::make_shared<FakeInserter>();
    host.wired.insertion = inserter;
    const auto run = host.makeRun();
    run->token.cancel();
    ResultInsertion stage(host, run);
    bool done = false;
    keepDone(stage.insertText(QStringLiteral("Too late."), false), &done);

    ASSERT_TRUE(done);
    EXPECT_TRUE(inserter->calls.empty());
    EXPECT_TRUE(host.landings.empty());
    EXPECT_EQ(host.state(), DictationState::transcribing());
    EXPECT_FALSE(host.lastResult.has_value());
}

// A stage that waits while its host goes away stops at its next step without touching it.
TEST_F(DictationStages, AStageWhoseHostWentAwayStopsAtItsNextStep)
{
    auto engine = std::make_shared<FakeCaptureEngine>();
    engine->holdStop = true;
    engine->stopResult = take(2.0, 0.7f, 0.6f);
    SharedTask<AudioCaptureResult> stop(engine->stop());

    auto host = std::make_unique<FakeStageHost>(DictationState::finalizing());
    const auto run = host->makeRun();
    CaptureStop stage(*host, run);
    std::optional<std::optional<AudioCaptureResult>> out;
    keep(stage.take(stop), &out);
    EXPECT_FALSE(out.has_value());

    host.reset();
    engine->releaseStop();
    ASSERT_TRUE(out.has_value());
    EXPECT_FALSE(out->has_value());
    EXPECT_EQ(run->record.meta.status, SessionMeta::Status::recording);
}

} // namespace
} // namespace lumavert::test
