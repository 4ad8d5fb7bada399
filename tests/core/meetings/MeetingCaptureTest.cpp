#include "core/meetings/MeetingCapture.h"

#include "platform/fake/FakeAudioInput.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeMediaSandbox.h"
#include "platform/fake/FakeSystemAudio.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LogLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace lumavert {
namespace {

constexpr quint64 originNs = 1000000000000ull;
// One sample at 16 kHz, in nanoseconds.
constexpr quint64 sampleNs = 62500;

class MeetingCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("meeting"));
        host = originNs;
    }
    void TearDown() override
    {
        if (capture)
            capture->stop();
    }

    std::shared_ptr<MeetingCapture> make()
    {
        MeetingCapture::Dependencies deps;
        deps.microphone = mics->factory();
        deps.systemAudio = system;
        deps.clock = &clock;
        deps.hostNowNs = [this] { return host.load(); };
        capture = MeetingCapture::create(folder, deps);
        return capture;
    }
    std::shared_ptr<MeetingCapture> started(bool systemWanted = true)
    {
        make();
        const auto result = capture->start(systemWanted);
        EXPECT_TRUE(result.has_value()) << qPrintable(result.error());
        return capture;
    }

    static quint64 at(qint64 sample) { return originNs + quint64(sample) * sampleNs; }

    // A 16 kHz mono block of `count` samples of `value`, first frame at timeline sample `start`.
    bool micBlock(qint64 start, qint64 count, qint16 value = 1000)
    {
        samples.assign(std::size_t(count), value);
        const AudioBufferView view { { 16000, 1, AudioFormat::SampleFormat::int16, true },
            samples.data(), quint32(count), at(start) };
        return mics->deliver(view);
    }
    bool systemBlock(qint64 start, qint64 count, float value = 0.25f)
    {
        floatSamples.assign(std::size_t(count), value);
        const AudioBufferView view { { 16000, 1, AudioFormat::SampleFormat::float32, true },
            floatSamples.data(), quint32(count), at(start) };
        return system->deliver(view);
    }
    void tick()
    {
        clock.advance(std::chrono::milliseconds(MeetingCapture::drainMs));
        capture->settle();
    }
    QByteArray track(const char* name) const
    {
        QFile file(QDir(folder).filePath(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static std::vector<qint16> pcm(const QByteArray& bytes)
    {
        std::vector<qint16> out(std::size_t(bytes.size() / 2));
        memcpy(out.data(), bytes.constData(), out.size() * 2);
        return out;
    }

    QTemporaryDir dir;
    QString folder;
    std::atomic<quint64> host;
    FakeClock clock;
    std::shared_ptr<FakeAudioSystem> mics = FakeAudioSystem::create();
    std::shared_ptr<FakeSystemAudio> system = FakeSystemAudio::create();
    std::shared_ptr<MeetingCapture> capture;
    std::vector<qint16> samples;
    std::vector<float> floatSamples;
};

TEST_F(MeetingCaptureTest, BlocksLandOnTheTimelinePaddedOrTrimmedBeyondTheTolerance)
{
    struct Case
    {
        const char* name;
        qint64 secondStart;
        qint64 expectedLength;
        qint64 zerosBetween;
    };
    // The first block fills [0, 1600); the second, of 1600 samples, starts where the case says.
    const Case cases[] = {
        { "exactly after", 1600, 3200, 0 },
        { "800 late is appended", 2400, 3200, 0 },
        { "801 late is padded", 2401, 4001, 801 },
        { "800 early is appended", 800, 3200, 0 },
        { "801 early is trimmed", 799, 1600 + 799, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        started(false);
        ASSERT_TRUE(micBlock(0, 1600, 1000));
        tick();
        ASSERT_TRUE(micBlock(c.secondStart, 1600, 2000));
        capture->stop();
        const auto written = pcm(track("mic.raw"));
        ASSERT_EQ(qint64(written.size()), c.expectedLength);
        EXPECT_EQ(written[1599], 1000 * 32767 / 32768);
        for (qint64 k = 1600; k < 1600 + c.zerosBetween; ++k)
            ASSERT_EQ(written[std::size_t(k)], 0) << k;
        EXPECT_NE(written.back(), 0);
        capture.reset();
    }
}

TEST_F(MeetingCaptureTest, AWriteThatFailsIsToldAndTheNextBlockKeepsItsPlaceInTime)
{
    started(false);
    ASSERT_TRUE(micBlock(0, 1600, 1000));
    tick();
    EXPECT_FALSE(capture->tracksFailing());
    {
        const test::FullDisk full;
        ASSERT_TRUE(full.isFull());
        ASSERT_TRUE(micBlock(1600, 1600, 2000));
        tick();
        EXPECT_TRUE(capture->tracksFailing());
    }
    ASSERT_TRUE(micBlock(3200, 1600, 3000));
    tick();
    EXPECT_FALSE(capture->tracksFailing()) << "room again";
    capture->stop();
    const auto written = pcm(track("mic.raw"));
    ASSERT_EQ(written.size(), 4800u) << "the lost block is a gap, not a shift";
    EXPECT_NE(written[1599], 0);
    for (std::size_t k = 1600; k < 3200; ++k)
        ASSERT_EQ(written[k], 0) << k;
    EXPECT_NE(written.back(), 0);
}

TEST_F(MeetingCaptureTest, MetersAndDecimationFromAStereoFloatMicrophone)
{
    mics->setInputFormat({ 48000, 2, AudioFormat::SampleFormat::float32, true });
    started(false);
    // 0.1 s of exact zeros, then the same with one non-zero sample.
    std::vector<float> stereo(9600, 0.0f);
    ASSERT_TRUE(mics->deliverFloat(stereo, 48000, 2));
    EXPECT_TRUE(capture->micAllZero());
    EXPECT_EQ(capture->micLevel(), 0.0f);
    stereo[5] = 0.5f;
    host = at(1600);
    ASSERT_TRUE(mics->deliverFloat(stereo, 48000, 2));
    EXPECT_FALSE(capture->micAllZero());
    EXPECT_GT(capture->micLevel(), 0.0f);
    capture->stop();
    // 2 × 4,800 frames at 48 kHz are 3,200 samples at 16 kHz, stamped with their arrival.
    EXPECT_EQ(pcm(track("mic.raw")).size(), 3200u);
}

TEST_F(MeetingCaptureTest, DrainedSamplesAreOnDiskBeforeStopAndFlushedEveryFiveSeconds)
{
    started(false);
    ASSERT_TRUE(micBlock(0, 4000));
    tick();
    // A killed process loses only what the drain had not yet taken.
    EXPECT_EQ(track("mic.raw").size(), 8000);
    ASSERT_TRUE(micBlock(4000, 4000));
    EXPECT_EQ(track("mic.raw").size(), 8000);
    EXPECT_EQ(capture->syncs(), 0);
    for (int i = 1; i < MeetingCapture::syncEveryDrains; ++i)
        tick();
    EXPECT_EQ(capture->syncs(), 1);
    EXPECT_EQ(track("mic.raw").size(), 16000);
}

TEST_F(MeetingCaptureTest, StartAppendsToExistingTracksAndStopReportsTheLongerTrack)
{
    QDir().mkpath(folder);
    {
        QFile existing(QDir(folder).filePath(QStringLiteral("mic.raw")));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write(QByteArray(2000, '\x01'));
    }
    started(true);
    ASSERT_TRUE(micBlock(1000, 1600));
    ASSERT_TRUE(systemBlock(0, 4000));
    capture->stop();
    const QByteArray mic = track("mic.raw");
    EXPECT_EQ(mic.size(), 2 * 2600);
    EXPECT_EQ(mic.left(2000), QByteArray(2000, '\x01'));
    EXPECT_EQ(MeetingCapture::recordedSamples(folder), 4000);
    EXPECT_EQ(
        MeetingCapture::readSamples(QDir(folder).filePath(QStringLiteral("system.raw")), 3990, 5000)
            .size(),
        10u);
}

TEST_F(MeetingCaptureTest, MicrophoneThatCannotOpenFailsTheStart)
{
    struct Case
    {
        const char* name;
        std::function<void(FakeAudioSystem&)> arrange;
        QString reason;
    };
    const Case cases[] = {
        { "no device",
            [](FakeAudioSystem& s) {
                s.setInputFormat({ 0, 0 });
            },
            QStringLiteral("no input format") },
        { "open refused", [](FakeAudioSystem& s) { s.refuseOpens(1, QStringLiteral("busy")); },
            QStringLiteral("busy") },
        { "start failed", [](FakeAudioSystem& s) { s.failStarts(1, QStringLiteral("gone")); },
            QStringLiteral("gone") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mics = FakeAudioSystem::create();
        c.arrange(*mics);
        make();
        const auto result = capture->start(true);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.reason);
        EXPECT_FALSE(system->running());
        capture.reset();
    }
}

TEST_F(MeetingCaptureTest, StaleRequestsRebuildOnceAtATimeUpToTheLimit)
{
    test::LogLines log;
    started(false);
    EXPECT_FALSE(capture->micStale());
    host = at(32001);
    EXPECT_TRUE(capture->micStale());
    // Ten ticks that all see the same stale microphone cost one rebuild, not ten.
    for (int i = 0; i < 10; ++i)
        capture->rebuildMicIfStale();
    capture->settle();
    EXPECT_EQ(capture->micRebuilds(), 1);
    EXPECT_EQ(mics->graphsMade(), 2);
    // Staleness now counts from the rebuild.
    EXPECT_FALSE(capture->micStale());
    ASSERT_TRUE(micBlock(32001, 160));

    for (int i = 0; i < 40; ++i) {
        host = host + 2100000000ull;
        capture->rebuildMicIfStale();
        capture->settle();
    }
    EXPECT_EQ(capture->micRebuilds(), 41);
    EXPECT_EQ(mics->graphsMade(), 1 + MeetingCapture::rebuildLimit);
    EXPECT_EQ(log.lines().filter(QStringLiteral("meeting: mic rebuilt (stale)")).size(), 30);
    EXPECT_EQ(
        log.lines().filter(QStringLiteral("mic rebuild limit reached — leaving it down")).size(),
        11);
}

TEST_F(MeetingCaptureTest, ConfigurationChangeRebuildsOnlyAStreamThatStopped)
{
    test::LogLines log;
    started(false);
    mics->changeConfiguration(false);
    capture->settle();
    EXPECT_EQ(capture->micRebuilds(), 0);
    mics->changeConfiguration(true);
    capture->settle();
    EXPECT_EQ(capture->micRebuilds(), 1);
    EXPECT_EQ(mics->graphsMade(), 2);
    EXPECT_TRUE(micBlock(0, 160));
    EXPECT_EQ(log.lines().filter(QStringLiteral("meeting: mic rebuilt (config change)")).size(), 1);

    mics->failStarts(1, QStringLiteral("gone"));
    mics->changeConfiguration(true);
    capture->settle();
    EXPECT_EQ(log.lines().filter(QStringLiteral("meeting: mic rebuild failed (gone)")).size(), 1);
    capture->stop();
    mics->changeConfiguration(true);
    capture->settle();
    EXPECT_EQ(capture->micRebuilds(), 2);
}

TEST_F(MeetingCaptureTest, CallAudioIsRecordedAndFollowsTheDefaultOutput)
{
    test::LogLines log;
    started(true);
    EXPECT_TRUE(capture->capturingSystemAudio());
    QByteArray heard;
    capture->setSystemListener([&heard](const QByteArray& bytes) { heard += bytes; });
    ASSERT_TRUE(systemBlock(0, 1600));
    tick();
    EXPECT_TRUE(capture->systemHeard());

    system->changeDefaultOutput();
    capture->settle();
    EXPECT_EQ(system->tapsMade(), 2);
    EXPECT_TRUE(system->running());
    EXPECT_EQ(log.lines()
                  .filter(QStringLiteral("meeting: output device changed — call audio follows it"))
                  .size(),
        1);
    // The new tap's audio goes on along the same timeline, the gap filled with silence.
    ASSERT_TRUE(systemBlock(8000, 1600));
    capture->stop();
    EXPECT_EQ(track("system.raw").size(), 2 * 9600);
    EXPECT_EQ(heard, track("system.raw"));
    EXPECT_FALSE(system->running());
    EXPECT_EQ(system->observers(), 0);
    system->changeDefaultOutput();
    EXPECT_EQ(system->tapsMade(), 2);
}

TEST_F(MeetingCaptureTest, WithoutAnOutputDeviceTheMicrophoneRecordsAlone)
{
    test::LogLines log;
    system->refuseStarts(SystemAudioTap::Failure { SystemAudioTap::Error::noOutputDevice, 0 });
    started(true);
    EXPECT_FALSE(capture->capturingSystemAudio());
    EXPECT_EQ(log.lines()
                  .filter(QStringLiteral("meeting: system audio unavailable: noOutputDevice"))
                  .size(),
        1);
    ASSERT_TRUE(micBlock(0, 1600));
    // A sink that appears later brings call audio in.
    system->refuseStarts(std::nullopt);
    system->changeDefaultOutput();
    capture->settle();
    EXPECT_TRUE(capture->capturingSystemAudio());
    ASSERT_TRUE(systemBlock(0, 800));
    capture->stop();
    EXPECT_EQ(MeetingCapture::recordedSamples(folder), 1600);
    EXPECT_EQ(track("system.raw").size(), 1600);
}

TEST_F(MeetingCaptureTest, AnIdleMonitorCountsAsSilentAfterHalfASecond)
{
    started(true);
    ASSERT_TRUE(systemBlock(0, 1600, 0.25f));
    host = at(1600) + 400000000ull;
    EXPECT_FALSE(capture->systemAllZero());
    host = at(0) + 500000001ull;
    EXPECT_TRUE(capture->systemAllZero());
    ASSERT_TRUE(systemBlock(8000, 160, 0.25f));
    EXPECT_FALSE(capture->systemAllZero());
    // Without call audio the flag is the last buffer's only.
    capture->stop();
    capture.reset();
    QDir(folder).removeRecursively();
    started(false);
    host = at(160000);
    EXPECT_FALSE(capture->systemAllZero());
}

} // namespace
} // namespace lumavert

namespace lumavert {
namespace {

class PieceAudioTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void writeTrack(const char* name, const std::vector<float>& samples)
    {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(MeetingStream::pcm16(samples));
    }
    tl::expected<MeetingCapture::PieceAudio, QString> piece(qint64 from, qint64 to, bool normalise)
    {
        return MeetingCapture::pieceAudio(*sandbox, dir.path(), from, to, destination(), normalise);
    }
    QString destination() const { return dir.filePath(QStringLiteral("first.m4a")); }
    std::vector<float> encoded() const
    {
        const QByteArray bytes = sandbox->encoded();
        std::vector<float> out(std::size_t(bytes.size()) / sizeof(float));
        memcpy(out.data(), bytes.constData(), out.size() * sizeof(float));
        return out;
    }
    static float peakOf(const std::vector<float>& samples)
    {
        float peak = 0;
        for (float s : samples)
            peak = std::max(peak, std::fabs(s));
        return peak;
    }

    QTemporaryDir dir;
    std::unique_ptr<FakeMediaSandbox> sandbox = std::make_unique<FakeMediaSandbox>();
};

TEST_F(PieceAudioTest, UnderASecondIsSilentWithoutReadingOrEncoding)
{
    writeTrack("mic.raw", std::vector<float>(32000, 0.5f));
    const auto shortPiece = piece(0, 15999, true);
    ASSERT_TRUE(shortPiece.has_value());
    EXPECT_FALSE(shortPiece->audio);
    EXPECT_TRUE(sandbox->started().empty());
    const auto second = piece(0, 16000, true);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->audio, destination());
    EXPECT_EQ(encoded().size(), 16000u);
    EXPECT_TRUE(QFileInfo::exists(destination()));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral(".first.m4a.partial.m4a"))));
}

TEST_F(PieceAudioTest, NormalisingLiftsQuietPiecesUpToTwentyTimes)
{
    struct Case
    {
        float peak;
        std::optional<float> encodedPeak;
    };
    const Case cases[] = { { 0.0005f, std::nullopt }, { 0.05f, 0.7f }, { 0.02f, 0.4f },
        { 0.55f, 0.55f }, { 0.8f, 0.8f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peak);
        sandbox = std::make_unique<FakeMediaSandbox>();
        // The call track carries the loud half: the two tracks are summed.
        std::vector<float> mic(32000, 0.0f);
        std::vector<float> system(32000, 0.0f);
        for (int i = 0; i < 16000; i += 40)
            system[std::size_t(i)] = c.peak;
        mic[20000] = c.peak / 2;
        writeTrack("mic.raw", mic);
        writeTrack("system.raw", system);
        const auto result = piece(0, 32000, true);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->audio.has_value(), c.encodedPeak.has_value());
        if (c.encodedPeak) {
            const auto samples = encoded();
            ASSERT_EQ(samples.size(), 32000u);
            EXPECT_NEAR(peakOf(samples), *c.encodedPeak, 2e-3f);
            EXPECT_NEAR(samples[20000] * 2, *c.encodedPeak, 2e-3f);
        }
    }
}

TEST_F(PieceAudioTest, ALivePieceNeedsItsShareOfSpeech)
{
    // A 60-s piece needs 0.78 s: 26 frames of 30 ms.
    for (const int frames : { 25, 26 }) {
        SCOPED_TRACE(frames);
        sandbox = std::make_unique<FakeMediaSandbox>();
        std::vector<float> mic(60 * 16000, 0.0f);
        for (int f = 0; f < frames; ++f)
            std::fill_n(mic.begin() + 480 * (100 + 3 * f), 480, 0.3f);
        writeTrack("mic.raw", mic);
        QFile::remove(dir.filePath(QStringLiteral("system.raw")));
        const auto result = piece(0, 60 * 16000, false);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->audio.has_value(), frames == 26);
        // No gain on the live road.
        if (result->audio) {
            EXPECT_NEAR(peakOf(encoded()), 0.3f, 1e-3f);
        }
    }
}

TEST_F(PieceAudioTest, ALongPieceIsTheWholeMixOfItsRange)
{
    // Ten seconds from an odd start: the microphone ends inside the piece, the call runs on.
    const qint64 from = 12345;
    const qint64 to = from + 10 * 16000;
    std::vector<float> mic(std::size_t(from + 6 * 16000 + 77));
    std::vector<float> system(std::size_t(to + 16000));
    for (std::size_t i = 0; i < mic.size(); ++i)
        mic[i] = (i / 480) % 7 == 0 ? 0.2f * float(std::sin(double(i) * 0.3)) : 0;
    for (std::size_t i = 0; i < system.size(); ++i)
        system[i] = (i / 480) % 5 == 2 ? 0.1f * float(std::sin(double(i) * 0.011)) : 0;
    writeTrack("mic.raw", mic);
    writeTrack("system.raw", system);
    const auto whole
        = MeetingStream::mix(MeetingCapture::readSamples(dir.filePath("mic.raw"), from, to),
            MeetingCapture::readSamples(dir.filePath("system.raw"), from, to), to - from);
    ASSERT_GT(MeetingStream::speechSeconds(whole), MeetingStream::speechThreshold(10));
    const float gain = *MeetingStream::normalizingGain(whole);
    ASSERT_GT(gain, 1.0f);
    for (const bool normalise : { false, true }) {
        SCOPED_TRACE(normalise);
        sandbox = std::make_unique<FakeMediaSandbox>();
        const auto result = piece(from, to, normalise);
        ASSERT_TRUE(result.has_value());
        ASSERT_TRUE(result->audio);
        std::vector<float> expected = whole;
        if (normalise) {
            for (float& sample : expected)
                sample *= gain;
        }
        EXPECT_EQ(encoded(), expected);
    }
}

TEST_F(PieceAudioTest, AnEncoderThatFailsIsAnError)
{
    writeTrack("mic.raw", std::vector<float>(32000, 0.5f));
    sandbox->encoderExitStatus = 1;
    EXPECT_FALSE(piece(0, 32000, true).has_value());
    EXPECT_FALSE(QFileInfo::exists(destination()));
}

} // namespace
} // namespace lumavert

namespace lumavert {
namespace {

class WriteTracksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : { "mic.m4a", "call.m4a" }) {
            QFile file(dir.filePath(QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not really audio");
        }
    }
    // One probe and one decode of `values`, or a decode that fails.
    void enqueueTrack(const std::vector<float>& values, int exitStatus = 0)
    {
        sandbox.enqueue({ .error = QByteArray("Input #0, x, from 'file:/dev/stdin':\n"
                                              "  Stream #0:0: Audio: a\n") });
        sandbox.enqueue({ .output = { QByteArray(reinterpret_cast<const char*>(values.data()),
                              qsizetype(values.size() * 4)) },
            .exitStatus = exitStatus });
    }
    tl::expected<qint64, AudioImport::Error> write(std::optional<QString> call, double offset)
    {
        return MeetingCapture::writeTracks(
            sandbox, folder(), dir.filePath("mic.m4a"), call, offset);
    }
    QString folder() const { return dir.filePath(QStringLiteral("meeting")); }
    std::vector<float> track(const char* name) const
    {
        return MeetingCapture::readSamples(
            QDir(folder()).filePath(QLatin1String(name)), 0, 1 << 20);
    }

    QTemporaryDir dir;
    FakeMediaSandbox sandbox;
};

TEST_F(WriteTracksTest, TheCallTrackIsShiftedByItsOffset)
{
    struct Case
    {
        double offset;
        std::size_t zeros;
        std::size_t kept;
    };
    // 0.5 s late: 8,000 samples of silence first; 2 samples early: the first two dropped.
    for (const Case& c : { Case { 0.5, 8000, 4 }, Case { -2.0 / 16000, 0, 2 }, Case { 0, 0, 4 } }) {
        SCOPED_TRACE(c.offset);
        enqueueTrack({ 0.5f, 0.5f, 0.5f });
        enqueueTrack({ 0.1f, 0.2f, 0.3f, 0.4f });
        const auto length = write(dir.filePath("call.m4a"), c.offset);
        ASSERT_TRUE(length.has_value());
        const auto system = track("system.raw");
        ASSERT_EQ(system.size(), c.zeros + c.kept);
        EXPECT_EQ(*length, qint64(std::max<std::size_t>(3, system.size())));
        EXPECT_EQ(track("mic.raw").size(), 3u);
        for (std::size_t i = 0; i < c.zeros; ++i)
            ASSERT_EQ(system[i], 0.0f);
        EXPECT_NEAR(system.back(), 0.4f, 1e-4f);
        EXPECT_NEAR(system[c.zeros], 0.1f * float(5 - c.kept), 1e-4f);
    }
}

TEST_F(WriteTracksTest, CallAudioFailuresCountAsNoCallTrack)
{
    enqueueTrack({ 0.5f, 0.5f, 0.5f });
    EXPECT_EQ(write(dir.filePath("absent.m4a"), 0), 3);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder()).filePath("system.raw")));

    enqueueTrack({ 0.5f, 0.5f, 0.5f });
    enqueueTrack(std::vector<float>(100, 0.2f), 1);
    EXPECT_EQ(write(dir.filePath("call.m4a"), 0), 3);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder()).filePath("system.raw")));

    // The microphone's own failure is the recording's.
    enqueueTrack({ 0.5f }, 1);
    EXPECT_FALSE(write(std::nullopt, 0).has_value());
}

} // namespace
} // namespace lumavert
