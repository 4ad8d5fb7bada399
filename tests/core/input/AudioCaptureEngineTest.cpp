#include "core/input/AudioCaptureEngine.h"
#include "core/input/AudioLevelCurve.h"
#include "platform/fake/FakeAudioDevices.h"
#include "platform/fake/FakeAudioInput.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using SampleFormat = AudioFormat::SampleFormat;

constexpr quint32 kBuiltIn = 10;
constexpr quint32 kUsb = 20;
constexpr quint32 kHeadset = 30;

std::vector<qint16> ramp(int frames, int start = 1)
{
    std::vector<qint16> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] = qint16((start + i) % 30000 + 1);
    return samples;
}

struct WriteControl
{
    std::atomic<bool> failing { false };
    std::atomic<int> attempts { 0 };
    // While held, a write waits: the write queue falls behind the microphone.
    std::atomic<bool> held { false };
    std::atomic<bool> waiting { false };
};

// A writer whose writes fail while the control says so.
class FlakyWriter final : public CAFWriter
{
public:
    static std::unique_ptr<FlakyWriter> open(
        const QString& path, const AudioFormat& format, std::shared_ptr<WriteControl> control)
    {
        std::unique_ptr<FlakyWriter> writer(new FlakyWriter(path, format, std::move(control)));
        if (!writer->openFile())
            return nullptr;
        return writer;
    }

    tl::expected<void, Error> write(const qint16* samples, quint32 frames) override
    {
        while (m_control->held) {
            m_control->waiting = true;
            std::this_thread::yield();
        }
        const bool fail = m_control->failing;
        auto result = fail ? tl::make_unexpected(Error { {}, QStringLiteral("disk full") })
                           : CAFWriter::write(samples, frames);
        ++m_control->attempts;
        return result;
    }

private:
    FlakyWriter(
        const QString& path, const AudioFormat& format, std::shared_ptr<WriteControl> control)
        : CAFWriter(path, format)
        , m_control(std::move(control))
    {
    }
    std::shared_ptr<WriteControl> m_control;
};

class AudioCaptureEngineTest : public ::testing::Test
{
protected:
    AudioCaptureEngineTest()
    {
        m_devices->setDevices({
            FakeAudioDevices::input(
                kBuiltIn, "Built-in Microphone", "builtin", AudioTransport::builtIn),
            FakeAudioDevices::input(kUsb, "Yeti", "usb-yeti", AudioTransport::usb),
            FakeAudioDevices::input(kHeadset, "Headset", "bt-headset", AudioTransport::bluetooth),
        });
        m_devices->setDefault(kBuiltIn);
    }

    std::shared_ptr<AudioCaptureEngine> makeEngine()
    {
        AudioCaptureEngine::Dependencies dependencies;
        dependencies.makeInput = m_system->factory();
        dependencies.devices = m_devices;
        dependencies.clock = &m_clock;
        dependencies.pause
            = [this](std::chrono::milliseconds duration) { m_pauses.push_back(duration); };
        dependencies.openWriter = [this](const QString& path, const AudioFormat& format)
            -> tl::expected<std::unique_ptr<CAFWriter>, CAFWriter::Error> {
            auto writer = FlakyWriter::open(path, format, m_writes);
            if (!writer)
                return tl::make_unexpected(
                    CAFWriter::Error { path, QStringLiteral("cannot open") });
            return std::unique_ptr<CAFWriter>(std::move(writer));
        };
        auto engine = std::make_shared<AudioCaptureEngine>(std::move(dependencies));
        engine->onLevel = [this](float level) {
            std::lock_guard lock(m_mutex);
            m_levels.push_back(level);
        };
        engine->onDeviceChange = [this](const QString& text) { record(m_deviceChanges, text); };
        engine->onEngineDied = [this](const QString& text) { record(m_deaths, text); };
        engine->onWriteFailure = [this] { ++m_writeFailures; };
        engine->onFirstAudio = [this](quint64 ns) {
            std::lock_guard lock(m_mutex);
            m_firstAudio.push_back(ns);
        };
        engine->onSilentInput = [this](quint32 device) {
            std::lock_guard lock(m_mutex);
            m_silent.push_back(device);
        };
        return engine;
    }

    void record(QStringList& list, const QString& text)
    {
        std::lock_guard lock(m_mutex);
        list.append(text);
    }

    QString file() const { return m_dir.filePath("audio.caf"); }

    AudioCapturing::PcmSink sink()
    {
        return [this](const QByteArray& chunk) {
            std::lock_guard lock(m_mutex);
            m_pcm += chunk;
        };
    }

    qsizetype pcmBytes()
    {
        std::lock_guard lock(m_mutex);
        return m_pcm.size();
    }

    // Waits until the write queue has written `frames` in all.
    void waitForFrames(qint64 frames)
    {
        ASSERT_TRUE(test::spinUntil([&] { return pcmBytes() >= frames * 2; }))
            << "only " << pcmBytes() / 2 << " of " << frames << " frames written";
    }

    int deathCount()
    {
        std::lock_guard lock(m_mutex);
        return int(m_deaths.size());
    }

    AudioCaptureResult stop(AudioCaptureEngine& engine)
    {
        auto task = engine.stop();
        // Nothing more arrives: a tail wait ends by its time-out.
        EXPECT_TRUE(test::spinUntil([&] {
            if (m_clock.pendingSleepers() > 0)
                m_clock.advance(AudioCaptureEngine::tailTimeout);
            return task.isReady();
        }));
        return QCoro::waitFor(std::move(task));
    }

    QByteArray samplesInFile()
    {
        QFile in(file());
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return in.readAll().mid(68);
    }

    static QByteArray bytes(const std::vector<qint16>& samples)
    {
        return QByteArray(
            reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * 2));
    }

    QTemporaryDir m_dir;
    std::shared_ptr<FakeAudioSystem> m_system = FakeAudioSystem::create();
    std::shared_ptr<FakeAudioDevices> m_devices = std::make_shared<FakeAudioDevices>();
    FakeClock m_clock;
    std::vector<std::chrono::milliseconds> m_pauses;
    std::shared_ptr<WriteControl> m_writes = std::make_shared<WriteControl>();

    std::mutex m_mutex;
    QByteArray m_pcm;
    std::vector<float> m_levels;
    QStringList m_deviceChanges;
    QStringList m_deaths;
    std::atomic<int> m_writeFailures { 0 };
    std::vector<quint64> m_firstAudio;
    std::vector<quint32> m_silent;
};

TEST_F(AudioCaptureEngineTest, StopWithoutAudioGivesAnEmptyUntrustedResult)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(file()));
    const AudioCaptureResult result = stop(*engine);
    EXPECT_EQ(result, AudioCaptureResult {});
    EXPECT_FALSE(result.peakIsTrustworthy);
    EXPECT_EQ(QFile(file()).size(), 68);
}

TEST_F(AudioCaptureEngineTest, WritesFileAndSinkInOrderWithLevelsAndFirstAudio)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(file(), sink()));
    const auto first = ramp(1024, 1);
    const auto second = ramp(700, 5000);
    const AudioBufferView timed { engine->targetFormat(), first.data(), 1024, 123456789ull };
    ASSERT_TRUE(m_system->deliver(timed));
    ASSERT_TRUE(m_system->deliverInt16(second));
    waitForFrames(1724);
    const AudioCaptureResult result = stop(*engine);

    EXPECT_EQ(result.framesWritten, 1724);
    EXPECT_DOUBLE_EQ(result.durationSeconds, 1724 / 16000.0);
    EXPECT_EQ(samplesInFile(), bytes(first) + bytes(second));
    EXPECT_EQ(m_pcm, bytes(first) + bytes(second));
    EXPECT_EQ(m_firstAudio, std::vector<quint64> { 123456789ull });
    ASSERT_EQ(result.levels.size(), 2u);
    EXPECT_EQ(result.levels, m_levels);
    double sum = 0;
    for (qint16 s : first)
        sum += (s / 32768.0) * (s / 32768.0);
    EXPECT_NEAR(result.levels[0], AudioLevelCurve::level(float(std::sqrt(sum / 1024))), 1e-6);
    EXPECT_EQ(result.peakLevel, *std::max_element(result.levels.begin(), result.levels.end()));
    EXPECT_TRUE(result.peakIsTrustworthy);
    EXPECT_GT(result.writtenPeakLevel, 0);
}

TEST_F(AudioCaptureEngineTest, StopWaitsForTheTailBufferAfterKeyUp)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(file(), sink()));
    ASSERT_TRUE(m_system->deliverInt16(ramp(1024)));
    waitForFrames(1024);

    auto task = engine->stop();
    ASSERT_TRUE(test::spinUntil([&] { return m_clock.pendingSleepers() == 1; }));
    const auto tail = ramp(512, 777);
    ASSERT_TRUE(m_system->deliverInt16(tail));
    // Finishes without the clock moving: the written tail ends the wait.
    ASSERT_TRUE(test::spinUntil([&] { return task.isReady(); }));
    const AudioCaptureResult result = QCoro::waitFor(std::move(task));
    EXPECT_EQ(result.framesWritten, 1536);
    EXPECT_TRUE(samplesInFile().endsWith(bytes(tail)));
    // Released with the stop.
    EXPECT_FALSE(m_system->deliverInt16(ramp(10)));

    // A second stop answers the same at once.
    auto again = engine->stop();
    EXPECT_TRUE(again.isReady());
    EXPECT_EQ(QCoro::waitFor(std::move(again)), result);
}

// A dated buffer that was captured before the stop holds less than the tail: the wait goes on
// for the one that reaches the stop's moment, and the source is asked for short buffers so that
// one comes soon.
TEST_F(AudioCaptureEngineTest, TailWaitGoesOnUntilTheAudioReachesTheStop)
{
    const auto nowNs = [] {
        return quint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
                           .count());
    };
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(file(), sink()));
    const quint64 beforeStop = nowNs();
    auto task = engine->stop();
    ASSERT_TRUE(test::spinUntil([&] { return m_clock.pendingSleepers() == 1; }));
    EXPECT_TRUE(m_system->newestGraph()->shortened());

    // 80 frames (5 ms) captured 50 ms before the stop began.
    const auto early = ramp(80, 100);
    ASSERT_TRUE(m_system->deliver(
        { engine->targetFormat(), early.data(), 80, beforeStop - 50'000'000ull }));
    waitForFrames(80);
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady()) << "the wait ended on audio from before the stop";

    const auto last = ramp(80, 900);
    ASSERT_TRUE(m_system->deliver({ engine->targetFormat(), last.data(), 80, nowNs() }));
    // Without the clock moving: the audio that reaches the stop ends the wait.
    ASSERT_TRUE(test::spinUntil([&] { return task.isReady(); }));
    const AudioCaptureResult result = QCoro::waitFor(std::move(task));
    EXPECT_EQ(result.framesWritten, 160);
    EXPECT_EQ(samplesInFile(), bytes(early) + bytes(last));
}

TEST_F(AudioCaptureEngineTest, TailWaitEndsAfterItsTimeout)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(file()));
    auto task = engine->stop();
    ASSERT_TRUE(test::spinUntil([&] { return m_clock.pendingSleepers() == 1; }));
    m_clock.advance(159ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady());
    m_clock.advance(1ms);
    ASSERT_TRUE(test::spinUntil([&] { return task.isReady(); }));
    EXPECT_EQ(QCoro::waitFor(std::move(task)).framesWritten, 0);
}

TEST_F(AudioCaptureEngineTest, PrewarmedGraphIsUsedOnlyOnItsOwnDevice)
{
    {
        auto engine = makeEngine();
        engine->prewarm();
        engine->prewarm();
        ASSERT_EQ(m_system->graphsMade(), 1);
        EXPECT_TRUE(m_system->newestGraph()->isOpen());
        EXPECT_EQ(m_system->newestGraph()->starts(), 0);
        ASSERT_TRUE(engine->start(file()));
        EXPECT_EQ(m_system->graphsMade(), 1);
        EXPECT_EQ(m_system->newestGraph()->starts(), 1);
        stop(*engine);
    }
    {
        auto engine = makeEngine();
        engine->prewarm();
        m_devices->setDefault(kUsb);
        ASSERT_TRUE(engine->start(file()));
        EXPECT_EQ(m_system->graphsMade(), 3);
        stop(*engine);
    }
    {
        // A warm start that fails is rebuilt cold.
        auto engine = makeEngine();
        engine->prewarm();
        m_system->failStarts(1);
        ASSERT_TRUE(engine->start(file()));
        EXPECT_EQ(m_system->graphsMade(), 5);
        stop(*engine);
    }
}

// What the microphone heard before the dictation began leads its recording, its live sink and
// its levels; on the same input the pre-roll's stream runs on.
TEST_F(AudioCaptureEngineTest, PrerolledAudioLeadsTheRecording)
{
    auto engine = makeEngine();
    engine->prewarm();
    ASSERT_TRUE(engine->preroll());
    EXPECT_TRUE(engine->isPrerolling());
    EXPECT_TRUE(m_system->newestGraph()->isRunning());
    const auto said = ramp(3200, 1);
    const auto more = ramp(3200, 4000);
    ASSERT_TRUE(m_system->deliverInt16(said));
    ASSERT_TRUE(m_system->deliverInt16(more));
    EXPECT_EQ(pcmBytes(), 0);

    ASSERT_TRUE(engine->start(file(), sink()));
    EXPECT_EQ(m_system->graphsMade(), 1);
    EXPECT_EQ(m_system->newestGraph()->starts(), 1);
    const auto after = ramp(1000, 9000);
    ASSERT_TRUE(m_system->deliverInt16(after));
    waitForFrames(7400);
    const AudioCaptureResult result = stop(*engine);

    EXPECT_EQ(samplesInFile(), bytes(said) + bytes(more) + bytes(after));
    EXPECT_EQ(m_pcm, bytes(said) + bytes(more) + bytes(after));
    EXPECT_EQ(result.framesWritten, 7400);
    EXPECT_EQ(result.levels.size(), 3u);
    EXPECT_EQ(m_firstAudio.size(), 1u);
}

// A hold-back outlasted by a stalled main thread keeps the newest audio, which runs on into the
// recording without a gap.
TEST_F(AudioCaptureEngineTest, PrerollKeepsOnlyItsNewestAudio)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->preroll());
    std::vector<qint16> heard;
    for (int i = 0; i < 125; ++i) {
        const auto buffer = ramp(320, i * 320);
        heard.insert(heard.end(), buffer.begin(), buffer.end());
        ASSERT_TRUE(m_system->deliverInt16(buffer));
    }
    ASSERT_TRUE(engine->start(file(), sink()));
    const qint64 kept = 16 * AudioCaptureEngine::prerollLimit.count();
    waitForFrames(kept);
    const AudioCaptureResult result = stop(*engine);
    EXPECT_EQ(result.framesWritten, kept);
    EXPECT_EQ(samplesInFile(), bytes(std::vector<qint16>(heard.end() - kept, heard.end())));
}

// A press let go before its dictation began (a shortcut), dropped or stopped: the microphone
// closes at once, no file is made, and nothing it heard reaches the engine's next recording.
TEST_F(AudioCaptureEngineTest, AnEndedPrerollClosesTheMicrophoneAndKeepsNothing)
{
    for (const bool byStop : { false, true }) {
        SCOPED_TRACE(byStop ? "stopped" : "dropped");
        QTemporaryDir dir;
        auto engine = makeEngine();
        ASSERT_TRUE(engine->preroll());
        const auto graph = m_system->newestGraph();
        ASSERT_TRUE(m_system->deliverInt16(ramp(3200, 1)));
        if (byStop)
            EXPECT_EQ(stop(*engine).framesWritten, 0);
        else
            engine->dropPreroll();
        EXPECT_FALSE(engine->isPrerolling());
        EXPECT_FALSE(graph->isOpen());
        EXPECT_FALSE(m_system->deliverInt16(ramp(10)));
        EXPECT_TRUE(QDir(m_dir.path()).isEmpty());

        const QString next = dir.filePath("next.caf");
        m_pcm.clear();
        ASSERT_TRUE(engine->start(next, sink()));
        const auto spoken = ramp(800, 7000);
        ASSERT_TRUE(m_system->deliverInt16(spoken));
        waitForFrames(800);
        const AudioCaptureResult result = stop(*engine);
        EXPECT_EQ(m_pcm, bytes(spoken));
        EXPECT_EQ(result.framesWritten, 800);
        EXPECT_EQ(result.levels.size(), 1u);
    }
}

// The default input moved between the press and the dictation's start (the preferred microphone
// put back): what the first one heard comes first, the new one's audio after it.
TEST_F(AudioCaptureEngineTest, PrerollOnAnInputThatMovedIsKeptBeforeTheNewOne)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->preroll());
    const auto said = ramp(1600, 1);
    ASSERT_TRUE(m_system->deliverInt16(said));
    m_devices->setDefault(kUsb);
    ASSERT_TRUE(engine->start(file(), sink()));
    EXPECT_EQ(m_system->graphsMade(), 2);
    const auto after = ramp(800, 5000);
    ASSERT_TRUE(m_system->deliverInt16(after));
    waitForFrames(2400);
    stop(*engine);
    EXPECT_EQ(samplesInFile(), bytes(said) + bytes(after));
}

// The input changes while the press is still held back: the pre-roll follows it, and the
// recording that begins after has no gap at its start nor a word about a change.
TEST_F(AudioCaptureEngineTest, PrerollFollowsAnInputChangeWithoutAGap)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->preroll());
    const auto said = ramp(1600, 1);
    ASSERT_TRUE(m_system->deliverInt16(said));
    m_devices->setDefault(kUsb);
    m_system->changeConfiguration();
    ASSERT_TRUE(test::spinUntil(
        [&] { return m_system->graphsMade() == 2 && m_system->newestGraph()->isRunning(); }));
    const auto more = ramp(800, 3000);
    ASSERT_TRUE(m_system->deliverInt16(more));
    ASSERT_TRUE(engine->start(file(), sink()));
    EXPECT_EQ(m_system->graphsMade(), 2);
    waitForFrames(2400);
    const AudioCaptureResult result = stop(*engine);
    EXPECT_EQ(samplesInFile(), bytes(said) + bytes(more));
    EXPECT_TRUE(result.gapMarkers.empty());
    EXPECT_TRUE(m_deviceChanges.isEmpty());
}

TEST_F(AudioCaptureEngineTest, DeviceChangeMidCaptureMarksTheGapAndKeepsRecording)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(file(), sink()));
    for (int i = 0; i < 52; ++i)
        ASSERT_TRUE(m_system->deliverInt16(ramp(1000, i)));
    waitForFrames(52000);

    m_devices->setDefault(kUsb);
    m_system->changeConfiguration();
    ASSERT_TRUE(test::spinUntil([&] { return m_system->graphsMade() == 2; }));
    ASSERT_TRUE(test::spinUntil([&] { return m_system->newestGraph()->isRunning(); }));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(m_system->deliverInt16(ramp(800, i)));
    waitForFrames(60000);
    const AudioCaptureResult result = stop(*engine);

    EXPECT_EQ(m_deviceChanges, QStringList { "Mic changed — kept recording" });
    EXPECT_EQ(result.gapMarkers, std::vector<double> { 3.25 });
    EXPECT_EQ(result.framesWritten, 60000);
    EXPECT_EQ(samplesInFile().size(), 120000);
    EXPECT_TRUE(m_deaths.isEmpty());
}

TEST_F(AudioCaptureEngineTest, ConfigurationChangeWhileStillRunningIsIgnored)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(file()));
    m_system->changeConfiguration(false);
    QCoreApplication::processEvents();
    stop(*engine);
    EXPECT_EQ(m_system->graphsMade(), 1);
}

TEST_F(AudioCaptureEngineTest, SixthCountedChangeLeavesTheEngineDownAndKeepsTheAudio)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(file(), sink()));
    ASSERT_TRUE(m_system->deliverInt16(ramp(1600)));
    waitForFrames(1600);
    for (int change = 1; change <= 5; ++change) {
        m_system->changeConfiguration();
        ASSERT_TRUE(test::spinUntil([&] { return m_system->graphsMade() == change + 1; }));
        ASSERT_TRUE(test::spinUntil([&] { return m_system->newestGraph()->isRunning(); }));
    }
    EXPECT_EQ(deathCount(), 0);
    m_system->changeConfiguration();
    ASSERT_TRUE(test::spinUntil([&] { return deathCount() == 1; }));
    EXPECT_EQ(m_deaths, QStringList { "Mic kept reconnecting" });
    EXPECT_EQ(m_system->graphsMade(), 6);
    // Same device every time: no gap markers.
    const AudioCaptureResult result = stop(*engine);
    EXPECT_EQ(result.framesWritten, 1600);
    EXPECT_TRUE(result.gapMarkers.empty());
    EXPECT_TRUE(m_deviceChanges.isEmpty());
}

TEST_F(AudioCaptureEngineTest, OwnSwitchAfterDigitalSilenceIsNotCounted)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(file()));
    // 1.5 s of exact zeros on the built-in microphone.
    for (int i = 0; i < 24; ++i)
        ASSERT_TRUE(m_system->deliverInt16(std::vector<qint16>(1000, 0)));
    {
        std::lock_guard lock(m_mutex);
        EXPECT_EQ(m_silent, std::vector<quint32> { kBuiltIn });
    }
    // The application moves to the USB microphone: not a reconnection.
    m_devices->setDefault(kUsb);
    m_system->changeConfiguration();
    ASSERT_TRUE(test::spinUntil([&] { return m_system->graphsMade() == 2; }));
    for (int change = 0; change < 5; ++change) {
        ASSERT_TRUE(test::spinUntil([&] { return m_system->newestGraph()->isRunning(); }));
        m_system->changeConfiguration();
        ASSERT_TRUE(test::spinUntil([&] { return m_system->graphsMade() == change + 3; }));
    }
    ASSERT_TRUE(test::spinUntil([&] { return m_system->newestGraph()->isRunning(); }));
    EXPECT_EQ(deathCount(), 0);
    m_system->changeConfiguration();
    ASSERT_TRUE(test::spinUntil([&] { return deathCount() == 1; }));
    stop(*engine);
}

TEST_F(AudioCaptureEngineTest, DigitalSilenceWindowFollowsTheTransportAndResets)
{
    struct Case
    {
        quint32 device;
        std::vector<int> zeroBuffersBetweenSounds; // 125 ms buffers
        std::vector<quint32> reported;
    };
    const std::vector<Case> cases {
        { kBuiltIn, { 11 }, {} },
        { kBuiltIn, { 12 }, { kBuiltIn } },
        { kBuiltIn, { 11, 11 }, {} },
        { kBuiltIn, { 30 }, { kBuiltIn } },
        { kHeadset, { 39 }, {} },
        { kHeadset, { 40 }, { kHeadset } },
    };
    for (const Case& c : cases) {
        m_devices->setDefault(c.device);
        {
            std::lock_guard lock(m_mutex);
            m_silent.clear();
        }
        auto engine = makeEngine();
        ASSERT_TRUE(engine->start(file()));
        for (size_t run = 0; run < c.zeroBuffersBetweenSounds.size(); ++run) {
            if (run > 0) {
                ASSERT_TRUE(m_system->deliverInt16(std::vector<qint16>(2000, 1)));
            }
            for (int i = 0; i < c.zeroBuffersBetweenSounds[run]; ++i)
                ASSERT_TRUE(m_system->deliverInt16(std::vector<qint16>(2000, 0)));
        }
        stop(*engine);
        std::lock_guard lock(m_mutex);
        EXPECT_EQ(m_silent, c.reported) << "device " << c.device;
    }
}

TEST_F(AudioCaptureEngineTest, RefusedTapIsRetriedOnceOnAFreshGraph)
{
    {
        m_system->refuseOpens(1);
        auto engine = makeEngine();
        ASSERT_TRUE(engine->start(file()));
        EXPECT_EQ(m_system->graphsMade(), 2);
        EXPECT_EQ(m_pauses, std::vector<std::chrono::milliseconds> { 150ms });
        stop(*engine);
    }
    {
        m_system->refuseOpens(2, "format not supported");
        auto engine = makeEngine();
        auto started = engine->start(file());
        ASSERT_FALSE(started);
        EXPECT_EQ(std::get<CaptureError>(started.error()),
            CaptureError::engineStart("microphone refused the tap: format not supported"));
        // Harmless after a failed start.
        EXPECT_EQ(stop(*engine).framesWritten, 0);
    }
}

TEST_F(AudioCaptureEngineTest, StartFailuresAreTyped)
{
    {
        m_system->setInputFormat({ 0, 1, SampleFormat::int16, true });
        auto engine = makeEngine();
        auto started = engine->start(file());
        ASSERT_FALSE(started);
        EXPECT_EQ(std::get<CaptureError>(started.error()).kind, CaptureError::Kind::noInputDevice);
    }
    {
        m_system->setInputFormat({ 48000, 0, SampleFormat::float32, true });
        auto engine = makeEngine();
        EXPECT_EQ(std::get<CaptureError>(engine->start(file()).error()).kind,
            CaptureError::Kind::noInputDevice);
    }
    {
        m_system->setInputFormat({ 48000, 2, SampleFormat::unknown, true });
        auto engine = makeEngine();
        EXPECT_EQ(std::get<CaptureError>(engine->start(file()).error()).kind,
            CaptureError::Kind::converterUnavailable);
    }
    {
        m_system->setInputFormat({ 16000, 1, SampleFormat::int16, true });
        m_system->failStarts(1, "device in use");
        auto engine = makeEngine();
        EXPECT_EQ(std::get<CaptureError>(engine->start(file()).error()),
            CaptureError::engineStart("device in use"));
    }
    {
        auto engine = makeEngine();
        auto started = engine->start(m_dir.filePath("missing/audio.caf"));
        ASSERT_FALSE(started);
        EXPECT_TRUE(std::holds_alternative<CAFWriter::Error>(started.error()));
        EXPECT_EQ(m_system->graphsMade(), 4);
    }
}

TEST_F(AudioCaptureEngineTest, RebuildThatFailsReportsADisconnectedMic)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(file(), sink()));
    ASSERT_TRUE(m_system->deliverInt16(ramp(2000)));
    waitForFrames(2000);
    m_system->setInputFormat({ 0, 0, SampleFormat::int16, true });
    m_devices->setDefault(std::nullopt);
    m_system->changeConfiguration();
    ASSERT_TRUE(test::spinUntil([&] { return deathCount() == 1; }));
    EXPECT_EQ(m_deaths, QStringList { "Mic disconnected" });
    EXPECT_EQ(m_deviceChanges, QStringList { "Mic changed — kept recording" });
    const AudioCaptureResult result = stop(*engine);
    EXPECT_EQ(result.framesWritten, 2000);
    EXPECT_EQ(result.gapMarkers, std::vector<double> { 0.125 });
}

TEST_F(AudioCaptureEngineTest, WriteFailuresAreReportedOnceAfterFifteenInARow)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(file(), sink()));
    auto deliverAndSettle = [&](int count) {
        const int before = m_writes->attempts;
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(m_system->deliverInt16(ramp(100)));
        ASSERT_TRUE(test::spinUntil([&] { return m_writes->attempts == before + count; }));
    };
    m_writes->failing = true;
    deliverAndSettle(14);
    m_writes->failing = false;
    // Not yet 15 in a row; a success restarts the count.
    deliverAndSettle(1);
    EXPECT_EQ(m_writeFailures, 0);
    m_writes->failing = true;
    deliverAndSettle(14);
    EXPECT_EQ(m_writeFailures, 0);
    deliverAndSettle(16);
    EXPECT_EQ(m_writeFailures, 1);
    const AudioCaptureResult result = stop(*engine);
    EXPECT_EQ(m_writeFailures, 1);
    // Failed chunks are neither counted nor sent.
    EXPECT_EQ(result.framesWritten, 100);
    EXPECT_EQ(pcmBytes(), 200);
}

TEST_F(AudioCaptureEngineTest, BuffersLostBehindASlowWriterAreCountedPerCapture)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(file(), sink()));
    m_writes->held = true;
    ASSERT_TRUE(m_system->deliverInt16(ramp(100)));
    ASSERT_TRUE(test::spinUntil([&] { return m_writes->waiting.load(); }));
    // The buffer being written keeps its slot: the ring takes one less, the last 5 are lost.
    const int ring = int(AudioCaptureEngine::tapRingBuffers);
    for (int i = 0; i < ring + 4; ++i)
        ASSERT_TRUE(m_system->deliverInt16(ramp(100)));
    m_writes->held = false;
    const AudioCaptureResult lossy = stop(*engine);
    EXPECT_EQ(lossy.droppedBuffers, 5);
    EXPECT_EQ(lossy.framesWritten, ring * 100);
    EXPECT_EQ(lossy.levels.size(), size_t(ring + 5));

    ASSERT_TRUE(engine->start(file(), sink()));
    ASSERT_TRUE(m_system->deliverInt16(ramp(100)));
    EXPECT_EQ(stop(*engine).droppedBuffers, 0);
}

TEST_F(AudioCaptureEngineTest, LevelHandlerMayBeReplacedWhileBuffersArrive)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(file(), sink()));
    constexpr int buffers = 3000;
    auto calls = std::make_shared<std::atomic<int>>(0);
    std::atomic<bool> done { false };
    std::thread tap([&] {
        for (int i = 0; i < buffers; ++i)
            m_system->deliverInt16(std::vector<qint16>(16, 100));
        done = true;
    });
    // Each replacement owns state the old one must not outlive.
    while (!done) {
        auto owned = std::make_shared<std::vector<int>>(64, 1);
        engine->onLevel = [calls, owned](float) { calls->fetch_add((*owned)[63]); };
    }
    tap.join();
    EXPECT_EQ(calls->load() + int(m_levels.size()), buffers);
    stop(*engine);
}

TEST_F(AudioCaptureEngineTest, NewSampleRateWithoutRebuildIsStillWrittenAtSixteenKilohertz)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(file(), sink()));
    ASSERT_TRUE(m_system->deliverInt16(ramp(1600)));
    std::vector<float> tone(48000 * 2);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.05f * float(std::sin(double(i / 2) * 2 * 3.14159265 * 500 / 48000));
    for (size_t at = 0; at < tone.size(); at += 2048) {
        const size_t end = std::min(tone.size(), at + 2048);
        ASSERT_TRUE(m_system->deliverFloat(
            std::vector<float>(tone.begin() + qsizetype(at), tone.begin() + qsizetype(end)), 48000,
            2));
    }
    const AudioCaptureResult result = stop(*engine);
    EXPECT_EQ(m_system->graphsMade(), 1);
    EXPECT_NEAR(double(result.framesWritten), 1600 + 16000, 40);
    // Metering reads float buffers too: the tone's level shows.
    EXPECT_NEAR(result.peakLevel, AudioLevelCurve::level(0.05f / std::sqrt(2.0f)), 0.01);
}

TEST_F(AudioCaptureEngineTest, UnmeterableBuffersFallBackToTheWrittenPeak)
{
    m_system->setInputFormat({ 16000, 1, SampleFormat::int32, true });
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(file()));
    std::vector<qint32> loud(1600, 1 << 29);
    ASSERT_TRUE(m_system->deliver(
        { { 16000, 1, SampleFormat::int32, true }, loud.data(), 1600, std::nullopt }));
    const AudioCaptureResult result = stop(*engine);
    EXPECT_EQ(result.framesWritten, 1600);
    EXPECT_TRUE(result.levels.empty());
    EXPECT_TRUE(result.peakIsTrustworthy);
    EXPECT_FLOAT_EQ(result.peakLevel, result.writtenPeakLevel);
    EXPECT_FLOAT_EQ(result.peakLevel, 1.0f);
}

TEST_F(AudioCaptureEngineTest, LevelHistoryIsBounded)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(file(), sink()));
    for (int i = 0; i < 6001; ++i) {
        ASSERT_TRUE(
            m_system->deliverInt16(std::vector<qint16>(16, qint16(i == 6000 ? 30000 : 10))));
        if (i % 50 == 49)
            waitForFrames((i + 1) * 16);
    }
    const AudioCaptureResult result = stop(*engine);
    EXPECT_EQ(result.levels.size(), 6000u);
    EXPECT_EQ(m_levels.size(), 6001u);
    // The last buffer, beyond the history, still counts for the peak.
    EXPECT_FLOAT_EQ(result.peakLevel, m_levels.back());
    EXPECT_EQ(result.framesWritten, 6001 * 16);
}

TEST(AudioCaptureEngineLabel, InputKindFromTheDefaultDevicesTransport)
{
    auto devices = std::make_shared<FakeAudioDevices>();
    EXPECT_EQ(AudioCaptureEngine::inputKindLabel(*devices), "no-device");
    const std::vector<std::pair<AudioTransport, QString>> cases {
        { AudioTransport::builtIn, "built-in" },
        { AudioTransport::bluetooth, "bluetooth" },
        { AudioTransport::bluetoothLE, "bluetooth-le" },
        { AudioTransport::usb, "usb" },
        { AudioTransport::thunderbolt, "thunderbolt" },
        { AudioTransport::network, "airplay" },
        { AudioTransport::phoneWired, "continuity" },
        { AudioTransport::phoneWireless, "continuity" },
        { AudioTransport::displayPort, "display" },
        { AudioTransport::hdmi, "display" },
        { AudioTransport::aggregate, "aggregate" },
        { AudioTransport::virtualDevice, "virtual" },
        { AudioTransport::pci, "other" },
        { AudioTransport::systemAggregate, "other" },
    };
    for (const auto& [transport, label] : cases) {
        devices->setDevices({ FakeAudioDevices::input(7, "Mic", "mic", transport) });
        devices->setDefault(7);
        EXPECT_EQ(AudioCaptureEngine::inputKindLabel(*devices), label) << label.toStdString();
    }
    devices->setDevices({ AudioDevices::Device { 7, "Mic", "mic", std::nullopt, 1 } });
    EXPECT_EQ(AudioCaptureEngine::inputKindLabel(*devices), "unknown");
    devices->failDefaultReads(true);
    EXPECT_EQ(AudioCaptureEngine::inputKindLabel(*devices), "no-device");
}

} // namespace
} // namespace lumavert
