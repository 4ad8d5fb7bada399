#include "tests/scenario/DictationScenario.h"

#include "base/Log.h"
#include "core/input/AudioLevelCurve.h"
#include "tests/support/LogLines.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

namespace lumavert::test {
namespace {

QCoro::Task<std::optional<double>> answer(double likelihood)
{
    co_return likelihood;
}

// "Go forward ten meters", recorded at 16 kHz; its last word ends 2.36 s in.
std::vector<float> recordedCommand()
{
    QFile file(QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<float> samples(std::size_t(bytes.size()) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        qint16 sample = 0;
        std::memcpy(&sample, bytes.constData() + 2 * i, 2);
        samples[i] = float(sample) / 32768.0f;
    }
    return samples;
}

enum class Room { quiet, hum, fan };

// The meter's levels, one per 20 ms buffer, of a voice over a room's steady sound at `roomDB`:
// the room alone for 0.6 s, the command said a little louder than recorded, the room alone again.
std::vector<float> levelsOf(const std::vector<float>& voice, Room room, double roomDB)
{
    constexpr int rate = 16000;
    constexpr std::size_t buffer = 320;
    const auto lead = std::size_t(0.6 * rate);
    const std::size_t total = lead + voice.size() + 2 * rate;
    const auto amplitude = float(std::pow(10.0, roomDB / 20.0));
    std::minstd_rand noise(7);
    std::normal_distribution<float> gaussian(0.0f, 1.0f);
    float fan = 0;
    std::vector<float> levels;
    double energy = 0;
    for (std::size_t i = 0; i < total; ++i) {
        float sample = 0;
        if (i >= lead && i - lead < voice.size())
            sample = 2.0f * voice[i - lead];
        if (room == Room::hum)
            sample += amplitude
                * std::numbers::sqrt2_v<
                    float> * std::sin(2 * std::numbers::pi_v<float> * 120 * float(i) / rate);
        if (room == Room::fan) {
            // Low-passed noise, scaled back to its level.
            fan = 0.9f * fan + 0.1f * gaussian(noise);
            sample += amplitude * 4.36f * fan;
        }
        energy += double(sample) * sample;
        if ((i + 1) % buffer == 0) {
            levels.push_back(AudioLevelCurve::level(float(std::sqrt(energy / buffer))));
            energy = 0;
        }
    }
    return levels;
}

class SilenceScenario : public DictationScenario
{
};

TEST_F(SilenceScenario, LocalSilenceDecisionsNeverUpload)
{
    struct Case
    {
        const char* name;
        AudioCaptureResult take;
        int heldMs;
        DictationState state;
        bool folderKept;
        std::optional<QString> errorCode;
    };
    AudioCaptureResult noFrames;
    noFrames.peakLevel = 1.0f;
    noFrames.peakIsTrustworthy = true;
    const Case cases[] = {
        { "no frames, quick tap", noFrames, 500, DictationState::done(DictationOutcome::silent),
            false, std::nullopt },
        { "no frames, held", noFrames, 900, DictationState::failed(DictationFailure::noAudio),
            false, std::nullopt },
        { "too short", speechTake(0.39), 500, DictationState::done(DictationOutcome::silent), false,
            std::nullopt },
        { "silent verdict", quietTake(2.0), 2000, DictationState::done(DictationOutcome::silent),
            true, QStringLiteral("localSilence") },
    };
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nextStop = c.take;
        const QString folder = press();
        advance(std::chrono::milliseconds(c.heldMs));
        release();
        EXPECT_EQ(coordinator->state(), c.state);
        EXPECT_EQ(exists(folder), c.folderKept);
        if (c.folderKept) {
            const auto meta = record(folder);
            EXPECT_EQ(meta->status, SessionMeta::Status::silent);
            EXPECT_EQ(meta->errorCode, c.errorCode);
            ASSERT_TRUE(meta->localSilence.has_value());
            EXPECT_TRUE(meta->localSilence->silent);
        }
        EXPECT_FALSE(coordinator->session().has_value());
    }
    EXPECT_TRUE(transcription->calls.empty());
    EXPECT_TRUE(inserter->calls.empty());
    EXPECT_EQ(landing().silenceReason, SilenceReason::nothingSaid);
}

TEST_F(SilenceScenario, UntrustedPeakIsUploadedEvenWithASilentVerdict)
{
    nextStop = quietTake(2.0);
    nextStop.peakIsTrustworthy = false;
    transcription->script.push_back(
        FakeTranscriptionService::success(QStringLiteral("quiet"), QStringLiteral("Quiet.")));
    make();
    const QString folder = press();
    release();
    EXPECT_EQ(transcription->calls.size(), 1u);
    EXPECT_TRUE(record(folder)->localSilence->silent);
    EXPECT_EQ(coordinator->state(), DictationState::done(DictationOutcome::inserted));
}

TEST_F(SilenceScenario, OnDeviceSpeechLikelihoodClosesBelowOneHalf)
{
    struct Case
    {
        double likelihood;
        bool uploaded;
    };
    const Case cases[] = { { 0.3, false }, { 0.5, true } };
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.likelihood);
        transcription->calls.clear();
        transcription->script.push_back(
            FakeTranscriptionService::success(QStringLiteral("hi"), QStringLiteral("Hi.")));
        const double likelihood = c.likelihood;
        speechLikelihood = [likelihood](QString) { return answer(likelihood); };
        const QString folder = press();
        release();
        EXPECT_EQ(transcription->calls.size(), c.uploaded ? 1u : 0u);
        const auto meta = record(folder);
        EXPECT_EQ(meta->speechLikelihood, std::optional(c.likelihood));
        if (!c.uploaded) {
            EXPECT_EQ(meta->status, SessionMeta::Status::silent);
            EXPECT_EQ(meta->errorCode, std::optional(QStringLiteral("noSpeechOnDevice")));
            EXPECT_EQ(coordinator->state(), DictationState::done(DictationOutcome::silent));
        }
    }
}

TEST_F(SilenceScenario, TrailingCaptureFollowsTheLevelAfterKeyUp)
{
    struct Case
    {
        const char* name;
        float levelAtKeyUp;
        // Level after each 60 ms pass; the last value holds for the remaining passes.
        std::vector<float> after;
        // Engine still running after this many ms, stopped after the next pass.
        int runningAtMs;
        int stoppedByMs;
    };
    const Case cases[] = {
        { "quiet at key-up", 0.02f, { 0.02f }, -1, 0 },
        { "talking then quiet", 0.5f, { 0.02f }, 300, 360 },
        { "talking throughout", 0.5f, { 0.5f }, 1440, 1500 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        press();
        engine().level(c.levelAtKeyUp);
        settle();
        release();
        int elapsed = 0;
        size_t next = 0;
        auto passLevel = [&] { return c.after[std::min(next++, c.after.size() - 1)]; };
        if (c.runningAtMs < 0) {
            EXPECT_EQ(engine().stopCalls, 1);
            continue;
        }
        while (elapsed < c.runningAtMs) {
            engine().level(passLevel());
            settle();
            advance(std::chrono::milliseconds(60));
            elapsed += 60;
            ASSERT_EQ(engine().stopCalls, 0) << "stopped early at " << elapsed << "ms";
        }
        while (elapsed < c.stoppedByMs) {
            engine().level(passLevel());
            settle();
            advance(std::chrono::milliseconds(60));
            elapsed += 60;
        }
        EXPECT_EQ(engine().stopCalls, 1);
        // The level during trailing capture never moves the pill's meter.
        EXPECT_EQ(coordinator->micLevel(), 0.0f);
    }
}

// A fan or hum as loud as a voice, whether speech stands close to it or well above it, holds the
// microphone no longer than a quiet room does, and a key-up once the user has stopped carries
// nothing.
TEST_F(SilenceScenario, TrailingCaptureTellsAVoiceFromTheRoomsSteadySound)
{
    const std::vector<float> voice = recordedCommand();
    ASSERT_FALSE(voice.empty()) << "pocketsphinx-testdata is not installed";
    constexpr int leadMs = 600;
    constexpr int lastWordEndsMs = leadMs + 2360;
    // When the engine is stopped, for a key-up at `keyUpMs`; the meter goes on in real time.
    auto stoppedAt = [this](const std::vector<float>& levels, int keyUpMs) {
        make();
        press();
        std::size_t next = 0;
        for (; next < std::size_t(keyUpMs / 20); ++next)
            engine().level(levels[next]);
        settle();
        release();
        int elapsed = 0;
        while (engine().stopCalls == 0 && elapsed < 2000) {
            for (int i = 0; i < 3; ++i)
                engine().level(levels[next++]);
            settle();
            advance(std::chrono::milliseconds(60));
            elapsed += 60;
        }
        return keyUpMs + elapsed;
    };
    const std::vector<float> quiet = levelsOf(voice, Room::quiet, -120);
    struct Case
    {
        const char* name;
        Room room;
        double roomDB;
    };
    const Case rooms[] = {
        { "a hum close to the voice", Room::hum, -26 },
        { "a loud fan, the voice well above it", Room::fan, -34 },
    };
    // Key-up during the last word.
    const int duringMs = leadMs + 2000;
    const int quietStop = stoppedAt(quiet, duringMs);
    ASSERT_GE(quietStop, lastWordEndsMs);
    for (const Case& c : rooms) {
        SCOPED_TRACE(c.name);
        const std::vector<float> levels = levelsOf(voice, c.room, c.roomDB);
        ASSERT_GT(levels.front(), 0.3f) << "the room is louder than every threshold";
        const int stop = stoppedAt(levels, duringMs);
        EXPECT_GE(stop, lastWordEndsMs - 120) << "the last word was cut";
        EXPECT_LE(stop, quietStop + 120) << "held by the room";
    }
    // Key-up once the command is over: the engine stops at once.
    const int afterMs = lastWordEndsMs + 500;
    EXPECT_EQ(stoppedAt(quiet, afterMs), afterMs);
    for (const Case& c : rooms)
        EXPECT_EQ(stoppedAt(levelsOf(voice, c.room, c.roomDB), afterMs), afterMs) << c.name;
}

TEST_F(SilenceScenario, EarlyKeyUpIgnoresTheLevelOfTheSessionBefore)
{
    for (int i = 0; i < 2; ++i)
        transcription->script.push_back(
            FakeTranscriptionService::success(QStringLiteral("hello"), QStringLiteral("Hello.")));
    make();
    press();
    engine().level(0.6f);
    settle();
    release();
    ASSERT_EQ(engine().stopCalls, 0) << "the first session is carried past its key-up";
    for (int pass = 0; pass < 30 && engine().stopCalls == 0; ++pass)
        advance(std::chrono::milliseconds(60));
    ASSERT_EQ(engine().stopCalls, 1);
    advance(std::chrono::seconds(2));

    // No buffer has come in yet when the key goes up again.
    press();
    ASSERT_EQ(engines.size(), 2u);
    release();
    EXPECT_EQ(engine().stopCalls, 1);
}

class FailureScenario : public DictationScenario
{
};

TEST_F(FailureScenario, TranscriptionErrorsMapToCodesAndFailures)
{
    struct Case
    {
        TranscriptionFailure error;
        QString code;
        std::optional<QString> message;
        DictationState state;
        SessionMeta::Status status;
    };
    const Case cases[] = {
        { TranscriptionError::network(QStringLiteral("-1001")), QStringLiteral("network"),
            std::nullopt, DictationState::failed(DictationFailure::network),
            SessionMeta::Status::failed },
        { TranscriptionError::badRequest(QStringLiteral("bad audio")),
            QStringLiteral("bad_request"), QStringLiteral("bad audio"),
            DictationState::failed(DictationFailure::badRequest), SessionMeta::Status::failed },
        { TranscriptionError::modelUnavailable(QStringLiteral("gemini-x")), QStringLiteral("model"),
            QStringLiteral("model gemini-x not accessible"),
            DictationState::failed(DictationFailure::modelAccess), SessionMeta::Status::failed },
        { TranscriptionError::auth(), QStringLiteral("auth"), std::nullopt,
            DictationState::failed(DictationFailure::auth), SessionMeta::Status::failed },
        { TranscriptionError::rateLimitedDaily(), QStringLiteral("quota"), std::nullopt,
            DictationState::failed(DictationFailure::quotaExhausted), SessionMeta::Status::failed },
        { TranscriptionError::rateLimitedTransient(), QStringLiteral("rate_limit"), std::nullopt,
            DictationState::failed(DictationFailure::rateLimited), SessionMeta::Status::failed },
        { TranscriptionError::timeout(), QStringLiteral("timeout"), std::nullopt,
            DictationState::failed(DictationFailure::timeout), SessionMeta::Status::failed },
        { TranscriptionError::emptyTranscript(), QStringLiteral("empty"), std::nullopt,
            DictationState::failed(DictationFailure::validation), SessionMeta::Status::failed },
        { TranscriptionError::safetyBlocked(), QStringLiteral("safety"), std::nullopt,
            DictationState::failed(DictationFailure::safetyBlocked), SessionMeta::Status::failed },
        { TranscriptionError::signedOut(), QStringLiteral("signed_out"), std::nullopt,
            DictationState::failed(DictationFailure::signedOut), SessionMeta::Status::failed },
        { OtherTranscriptionFailure { QStringLiteral("unreadable file") },
            QStringLiteral("unknown"), std::nullopt,
            DictationState::failed(DictationFailure::network), SessionMeta::Status::failed },
        { OtherTranscriptionFailure { QStringLiteral("writeFailed(File too large)"), true },
            QStringLiteral("disk_full"), std::nullopt,
            DictationState::failed(DictationFailure::storage), SessionMeta::Status::failed },
        { TranscriptionError::offline(), QStringLiteral("offline"), std::nullopt,
            DictationState::done(DictationOutcome::queuedForRetry),
            SessionMeta::Status::queuedForRetry },
    };
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        transcription->script.push_back(tl::make_unexpected(c.error));
        const QString folder = press();
        release();
        EXPECT_EQ(coordinator->state(), c.state);
        ASSERT_TRUE(exists(folder));
        const auto meta = record(folder);
        EXPECT_EQ(meta->status, c.status);
        EXPECT_EQ(meta->errorCode, std::optional(c.code));
        EXPECT_EQ(meta->errorMessage, c.message);
        EXPECT_FALSE(coordinator->session().has_value());
    }
    EXPECT_TRUE(inserter->calls.empty());
}

TEST_F(FailureScenario, AFailuresOwnWordsAreLoggedOnlyWhenPrivateValuesMayShow)
{
    const QString words = QStringLiteral("could not read /home/ada/Letters to Bea/audio.caf");
    QLoggingCategory::setFilterRules(QStringLiteral("ai.lumavert.*=true"));
    make();
    for (const bool reveal : { false, true }) {
        SCOPED_TRACE(reveal);
        Log::setRevealPrivate(reveal);
        LogLines logs;
        transcription->script.push_back(FakeTranscriptionService::otherFailure(words));
        press();
        release();
        const QString logged = logs.lines().join(QLatin1Char('\n'));
        EXPECT_EQ(logged.contains(words), reveal) << logged.toStdString();
        EXPECT_TRUE(logged.contains(QStringLiteral("transcription failed")))
            << logged.toStdString();
    }
    Log::setRevealPrivate(false);
}

TEST_F(FailureScenario, OfflineDictationKeepsItsRecordingForTheRetryQueue)
{
    transcription->script.push_back(
        FakeTranscriptionService::failure(TranscriptionError::offline()));
    make();
    const QString folder = press();
    release();
    EXPECT_TRUE(QFile::exists(FileLayout::audioCAF(folder)));
    EXPECT_EQ(record(folder)->status, SessionMeta::Status::queuedForRetry);
    EXPECT_TRUE(record(folder)->sent.has_value());
}

TEST_F(FailureScenario, EmptyTranscriptOfAShortTakeIsSilenceAndRemoved)
{
    nextStop = speechTake(0.5);
    transcription->script.push_back(
        FakeTranscriptionService::failure(TranscriptionError::emptyTranscript()));
    make();
    const QString folder = press();
    release();
    EXPECT_EQ(transcription->calls.size(), 1u);
    EXPECT_EQ(coordinator->state(), DictationState::done(DictationOutcome::silent));
    EXPECT_EQ(landing().silenceReason, SilenceReason::nothingSaid);
    EXPECT_FALSE(exists(folder));
}

TEST_F(FailureScenario, FailedTranscriptOnlyPurposesAnswerEmptyAndCarryTheirCode)
{
    struct Case
    {
        SessionPurpose purpose;
        TranscriptionError error;
        QString code;
        DictationFailure failure;
    };
    const Case cases[] = {
        { SessionPurpose::instruction, TranscriptionError::offline(),
            QStringLiteral("instruction_offline"), DictationFailure::network },
        { SessionPurpose::reply, TranscriptionError::badRequest(QStringLiteral("x")),
            QStringLiteral("reply_failed"), DictationFailure::badRequest },
    };
    make();
    int emptyAnswers = 0;
    auto countEmpty = [&](const std::optional<QString>& text) { emptyAnswers += text ? 0 : 1; };
    QObject::connect(coordinator.get(), &DictationCoordinator::instructionAnswered, countEmpty);
    QObject::connect(coordinator.get(), &DictationCoordinator::replyAnswered, countEmpty);
    for (const Case& c : cases) {
        transcription->script.push_back(FakeTranscriptionService::failure(c.error));
        ASSERT_TRUE(coordinator->beginHeld(c.purpose));
        const QString folder = *coordinator->activeSessionFolder();
        settle();
        release();
        EXPECT_EQ(coordinator->state(), DictationState::failed(c.failure));
        EXPECT_EQ(record(folder)->errorCode, std::optional(c.code));
        EXPECT_FALSE(coordinator->pendingHandBack().has_value());
    }
    EXPECT_EQ(emptyAnswers, 2);
}

} // namespace
} // namespace lumavert::test
