#include "core/foundation/NotificationCenter.h"
#include "core/input/AudioCaptureEngine.h"
#include "core/input/AudioInputDevices.h"
#include "platform/linux/PulseAudioDevices.h"
#include "platform/linux/PulseAudioInput.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <numbers>
#include <random>
#include <string>
#include <unistd.h>

namespace lumavert {
namespace {

QString pactl(const QStringList& arguments, bool* ok = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    const bool finished = process.waitForFinished(10000) && process.exitCode() == 0;
    if (ok)
        *ok = finished;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

std::optional<quint32> idOf(PulseAudioDevices& devices, const QString& uid)
{
    const auto all = devices.devices();
    if (!all)
        return std::nullopt;
    for (const auto& device : *all) {
        if (device.uid == uid)
            return device.id;
    }
    return std::nullopt;
}

// Samples of the CAF file after its header.
std::vector<qint16> samplesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const qsizetype data = bytes.indexOf("data");
    if (data < 0 || bytes.size() - (data + 16) < 2)
        return {};
    const qsizetype start = data + 16;
    std::vector<qint16> samples(size_t((bytes.size() - start) / 2));
    std::memcpy(samples.data(), bytes.constData() + start, samples.size() * 2);
    return samples;
}

double goertzel(const std::vector<qint16>& samples, double frequency)
{
    const double w = 2 * std::numbers::pi * frequency / 16000;
    const double coefficient = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (qint16 sample : samples) {
        const double s = sample / 32768.0 + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - coefficient * s1 * s2) / double(samples.size());
}

class PulseAudioCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER")
            && QStandardPaths::findExecutable("pulseaudio").isEmpty())
            GTEST_SKIP() << "no sound server";
        m_connection = PulseConnection::shared();
        if (!m_connection->ensureConnected())
            GTEST_SKIP() << "the sound server cannot be reached";
        // The default source is the whole session's: tests that move it run one at a time, also
        // when ctest runs them in parallel processes.
        ASSERT_TRUE(m_sessionLock.tryLock(100000));
        m_devices = std::make_shared<PulseAudioDevices>(m_connection);
        m_mic = idOf(*m_devices, QStringLiteral("lumavert_mic"));
        ASSERT_TRUE(m_mic) << "the session has no lumavert_mic source";
        ASSERT_EQ(m_devices->setDefaultInputDevice(*m_mic), 0);
        // An idle null sink delivers capture data in long bursts; a playing stream keeps it
        // flowing in small pieces.
        m_keepAlive.start(QStringLiteral("pacat"),
            { "--playback", "--raw", "--latency-msec=10", "-d", "lumavert_null", "/dev/zero" });
        ASSERT_TRUE(m_keepAlive.waitForStarted());
    }

    void TearDown() override
    {
        if (m_keepAlive.state() != QProcess::NotRunning) {
            m_keepAlive.kill();
            m_keepAlive.waitForFinished();
        }
        for (const QString& module : m_modules)
            pactl({ "unload-module", module });
        if (m_devices && m_mic)
            m_devices->setDefaultInputDevice(*m_mic);
        m_sessionLock.unlock();
    }

    std::shared_ptr<AudioCaptureEngine> makeEngine()
    {
        AudioCaptureEngine::Dependencies dependencies;
        auto connection = m_connection;
        dependencies.makeInput
            = [connection] { return std::make_shared<PulseAudioInput>(connection); };
        dependencies.devices = m_devices;
        auto engine = std::make_shared<AudioCaptureEngine>(std::move(dependencies));
        engine->onFirstAudio = [this](quint64) { m_firstAudio = true; };
        engine->onDeviceChange = [this](const QString& text) {
            std::lock_guard lock(m_mutex);
            m_deviceChanges.append(text);
        };
        return engine;
    }

    QString loadModule(const QStringList& arguments)
    {
        bool ok = false;
        const QString module = pactl(QStringList { "load-module" } + arguments, &ok);
        EXPECT_TRUE(ok) << arguments.join(' ').toStdString();
        if (ok)
            m_modules.append(module);
        return module;
    }

    AudioCaptureResult stop(AudioCaptureEngine& engine) { return QCoro::waitFor(engine.stop()); }

    QLockFile m_sessionLock { qEnvironmentVariable("XDG_RUNTIME_DIR")
        + "/lumavert-pulse-tests.lock" };
    std::shared_ptr<PulseConnection> m_connection;
    std::shared_ptr<PulseAudioDevices> m_devices;
    std::optional<quint32> m_mic;
    QProcess m_keepAlive;
    QStringList m_modules;
    QTemporaryDir m_dir;
    std::atomic<bool> m_firstAudio { false };
    std::mutex m_mutex;
    QStringList m_deviceChanges;
};

TEST_F(PulseAudioCaptureTest, ListsSourcesAndReadsAndSetsTheDefault)
{
    const auto mics = AudioInputDevices::devices(*m_devices);
    auto mic = std::find_if(mics.begin(), mics.end(),
        [](const MicDevice& device) { return device.uid == "lumavert_mic"; });
    ASSERT_NE(mic, mics.end());
    EXPECT_EQ(mic->id, *m_mic);
    EXPECT_EQ(mic->name, "Remapped Monitor of Null Output");
    EXPECT_EQ(mic->transport, MicTransport::virtualDevice);
    // The sink's monitor is an output, not a microphone.
    for (const auto& device : mics)
        EXPECT_NE(device.uid, "lumavert_null.monitor");

    EXPECT_EQ(AudioInputDevices::currentDefaultID(*m_devices), *m_mic);
    EXPECT_EQ(AudioInputDevices::currentDefaultName(*m_devices), "Remapped Monitor of Null Output");
    EXPECT_FALSE(AudioInputDevices::setDefault(*m_devices, 99999));
    EXPECT_EQ(AudioCaptureEngine::inputKindLabel(*m_devices), "virtual");
}

TEST_F(PulseAudioCaptureTest, AnnouncesDefaultAndDeviceListChanges)
{
    std::atomic<int> defaultChanges { 0 };
    std::atomic<int> listChanges { 0 };
    auto& center = NotificationCenter::defaultCenter();
    const auto a = center.observe(
        AudioInputDevices::lumavertDefaultInputChanged, [&](const QVariant&) { ++defaultChanges; });
    const auto b = center.observe(
        AudioInputDevices::lumavertInputDevicesChanged, [&](const QVariant&) { ++listChanges; });
    AudioInputDevices::startMonitoringDefaultChanges(*m_devices);
    AudioInputDevices::startMonitoringDeviceList(*m_devices);

    loadModule({ "module-null-source", "source_name=lumavert_second" });
    ASSERT_TRUE(test::spinUntil([&] { return listChanges >= 1; }));
    EXPECT_EQ(defaultChanges, 0);
    pactl({ "set-default-source", "lumavert_second" });
    ASSERT_TRUE(test::spinUntil([&] { return defaultChanges == 1; }));
    EXPECT_EQ(AudioInputDevices::currentDefaultID(*m_devices), idOf(*m_devices, "lumavert_second"));
    test::spinUntil([] { return false; }, 200);
    EXPECT_EQ(defaultChanges, 1);
    center.remove(a);
    center.remove(b);
}

// Recording streams of this process the server lists, paused ones included: the desktop's
// microphone indicator follows them.
int recordingStreams()
{
    const QString line
        = QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
    return int(pactl({ "list", "source-outputs" }).count(line));
}

// A warm engine waits for the talk key with everything prepared but its stream.
TEST_F(PulseAudioCaptureTest, APreparedEngineIsNoRecordingUntilItStarts)
{
    ASSERT_EQ(recordingStreams(), 0);
    auto engine = makeEngine();
    engine->prewarm();
    ASSERT_TRUE(engine->isPrewarmed());
    EXPECT_EQ(recordingStreams(), 0);

    ASSERT_TRUE(engine->start(m_dir.filePath("audio.caf")));
    EXPECT_EQ(recordingStreams(), 1);
    EXPECT_TRUE(test::spinUntil([&] { return m_firstAudio.load(); }, 10000));
    stop(*engine);
    EXPECT_TRUE(test::spinUntil([] { return recordingStreams() == 0; }, 10000));
}

// A null source runs at the latency its streams ask, as a sound card does, so the buffers show
// what the stream asked for: a short first one so that key-down waits little, then the asked
// 20 ms, not 100 wake-ups a second for the whole dictation.
TEST_F(PulseAudioCaptureTest, AStreamComesBackToItsAskedBuffersAfterTheFirst)
{
    loadModule({ "module-null-source", "source_name=lumavert_paced" });
    const auto paced = idOf(*m_devices, "lumavert_paced");
    ASSERT_TRUE(paced);
    ASSERT_TRUE(AudioInputDevices::setDefault(*m_devices, *paced));

    constexpr quint32 asked = 320;
    std::vector<quint32> frames;
    frames.reserve(4096);
    PulseAudioInput input(m_connection);
    ASSERT_EQ(input.inputFormat(), PulseAudioInput::captureFormat());
    ASSERT_TRUE(
        input.open(PulseAudioInput::captureFormat(), asked, [&](const AudioBufferView& buffer) {
            std::lock_guard lock(m_mutex);
            if (frames.size() < frames.capacity())
                frames.push_back(buffer.frameLength);
        }));
    ASSERT_TRUE(input.start());
    const auto count = [&] {
        std::lock_guard lock(m_mutex);
        return frames.size();
    };
    ASSERT_TRUE(test::spinUntil([&] { return count() >= 60; }, 10000));
    input.close();

    std::lock_guard lock(m_mutex);
    ASSERT_GE(frames.size(), 60u);
    // The source rounds its blocks to its own rate: a crumb may follow each, up to a block long
    // under load, where a sound server at a user's priority wakes late. None is longer.
    const std::vector<quint32> last(frames.end() - 30, frames.end());
    std::string lengths;
    for (const quint32 length : last)
        lengths += std::to_string(length) + ' ';
    EXPECT_GE(std::count_if(last.begin(), last.end(),
                  [](quint32 length) { return std::abs(double(length) - double(asked)) <= 16.0; }),
        10)
        << lengths;
    for (const quint32 length : last)
        EXPECT_LE(length, asked + 16) << lengths;
}

// A new default source stops the stream and tells every receiver on the main thread; a stream
// dropped before the news is handed over tells no one.
TEST_F(PulseAudioCaptureTest, ANewDefaultSourceStopsTheStreamAndIsToldOnTheMainThread)
{
    loadModule({ "module-null-source", "source_name=lumavert_other" });
    auto input = std::make_shared<PulseAudioInput>(m_connection);
    ASSERT_EQ(input->inputFormat(), PulseAudioInput::captureFormat());
    ASSERT_TRUE(input->open(PulseAudioInput::captureFormat(), 320, [](const AudioBufferView&) {}));
    ASSERT_TRUE(input->start());
    int first = 0;
    int second = 0;
    bool onMainThread = true;
    QObject::connect(input.get(), &AudioInput::configurationChanged, input.get(), [&] {
        ++first;
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
    });
    QObject::connect(
        input.get(), &AudioInput::configurationChanged, input.get(), [&] { ++second; });
    pactl({ "set-default-source", "lumavert_other" });
    ASSERT_TRUE(test::spinUntil([&] { return first == 1; }));
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(onMainThread);
    EXPECT_FALSE(input->isRunning());
    input.reset();
    ASSERT_EQ(m_devices->setDefaultInputDevice(*m_mic), 0);

    // The news is queued on the server's thread while this thread is busy, then the stream goes.
    auto dropped = std::make_shared<PulseAudioInput>(m_connection);
    ASSERT_EQ(dropped->inputFormat(), PulseAudioInput::captureFormat());
    ASSERT_TRUE(
        dropped->open(PulseAudioInput::captureFormat(), 320, [](const AudioBufferView&) {}));
    ASSERT_TRUE(dropped->start());
    int late = 0;
    QObject::connect(
        dropped.get(), &AudioInput::configurationChanged, dropped.get(), [&] { ++late; },
        Qt::DirectConnection);
    pactl({ "set-default-source", "lumavert_other" });
    // No events processed here: the announcement stays queued.
    QDeadlineTimer deadline(5000);
    while (dropped->isRunning() && !deadline.hasExpired())
        QThread::msleep(10);
    ASSERT_FALSE(dropped->isRunning());
    // Waits, under the server's lock, for the announcement to be queued.
    dropped.reset();
    test::spinUntil([] { return false; }, 300);
    EXPECT_EQ(late, 0);
    ASSERT_EQ(m_devices->setDefaultInputDevice(*m_mic), 0);
}

// The waits on the server are woken by its answers; one that never comes ends at the deadline.
TEST_F(PulseAudioCaptureTest, AWaitOnTheServerEndsAtItsDeadlineOrItsAnswer)
{
    PulseConnection::Lock lock(*m_connection);
    EXPECT_FALSE(m_connection->waitUntil([] { return false; }, 50));

    bool answered = false;
    struct Reply
    {
        PulseConnection* connection;
        bool* answered;
    } reply { m_connection.get(), &answered };
    pa_operation* operation = pa_context_get_server_info(
        m_connection->context(),
        [](pa_context*, const pa_server_info*, void* data) {
            auto* reply = static_cast<Reply*>(data);
            *reply->answered = true;
            reply->connection->signal();
        },
        &reply);
    ASSERT_TRUE(operation);
    EXPECT_TRUE(m_connection->waitUntil([&] { return answered; }, 10000));
    pa_operation_unref(operation);
}

TEST_F(PulseAudioCaptureTest, CapturesPlayedToneIntoTheFile)
{
    const QString tone = m_dir.filePath("tone.wav");
    ASSERT_EQ(
        QProcess::execute("sox",
            { "-n", "-r", "48000", "-c", "2", tone, "synth", "3", "sine", "1000", "vol", "0.5" }),
        0);
    bool found = false;
    for (int attempt = 0; attempt < 2 && !found; ++attempt) {
        auto engine = makeEngine();
        engine->prewarm();
        ASSERT_TRUE(engine->start(m_dir.filePath("audio.caf")));
        QProcess player;
        player.start("paplay", { "-d", "lumavert_null", tone });
        ASSERT_TRUE(player.waitForStarted());
        test::spinUntil([] { return false; }, 1500);
        const AudioCaptureResult result = stop(*engine);
        player.kill();
        player.waitForFinished();
        const auto samples = samplesOf(m_dir.filePath("audio.caf"));
        ASSERT_EQ(qint64(samples.size()), result.framesWritten);
        if (result.framesWritten < 8000)
            continue;
        // The tone, not noise: its frequency stands far above a neighbour.
        const double at1000 = goertzel(samples, 1000);
        const double at2500 = goertzel(samples, 2500);
        found = at1000 > 0.02 && at1000 > 50 * at2500;
        EXPECT_TRUE(m_firstAudio);
        EXPECT_GT(result.peakLevel, 0.5f);
        EXPECT_TRUE(result.peakIsTrustworthy);
    }
    EXPECT_TRUE(found);
}

TEST_F(PulseAudioCaptureTest, InjectedSamplesArriveBitExact)
{
    // The module makes the pipe itself.
    const QString fifo = m_dir.filePath("mic.fifo");
    loadModule({ "module-pipe-source", "source_name=lumavert_pipe", "file=" + fifo, "format=s16le",
        "rate=16000", "channels=1" });
    const auto pipe = idOf(*m_devices, "lumavert_pipe");
    ASSERT_TRUE(pipe);
    ASSERT_TRUE(AudioInputDevices::setDefault(*m_devices, *pipe));

    std::mt19937 random(7);
    std::vector<qint16> pattern(16000);
    for (auto& sample : pattern)
        sample = qint16(int(random() % 60000) - 30000);

    bool found = false;
    for (int attempt = 0; attempt < 2 && !found; ++attempt) {
        auto engine = makeEngine();
        ASSERT_TRUE(engine->start(m_dir.filePath("audio.caf")));
        const int fd = ::open(fifo.toUtf8().constData(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // Fed at about real time, as a microphone would deliver.
        for (size_t at = 0; at < pattern.size(); at += 1600) {
            ASSERT_EQ(::write(fd, pattern.data() + at, 3200), 3200);
            test::spinUntil([] { return false; }, 90);
        }
        test::spinUntil([] { return false; }, 300);
        const AudioCaptureResult result = stop(*engine);
        ::close(fd);
        const auto samples = samplesOf(m_dir.filePath("audio.caf"));
        found = std::search(samples.begin(), samples.end(), pattern.begin(), pattern.end())
            != samples.end();
        EXPECT_GE(result.framesWritten, 16000);
    }
    EXPECT_TRUE(found);
}

TEST_F(PulseAudioCaptureTest, DefaultChangeMidCaptureKeepsRecordingOnTheNewSource)
{
    loadModule({ "module-null-source", "source_name=lumavert_other" });
    bool changed = false;
    for (int attempt = 0; attempt < 2 && !changed; ++attempt) {
        auto engine = makeEngine();
        ASSERT_TRUE(engine->start(m_dir.filePath("audio.caf")));
        ASSERT_TRUE(test::spinUntil([&] { return m_firstAudio.load(); }));
        test::spinUntil([] { return false; }, 300);
        pactl({ "set-default-source", "lumavert_other" });
        changed = test::spinUntil([&] {
            std::lock_guard lock(m_mutex);
            return !m_deviceChanges.isEmpty();
        });
        test::spinUntil([] { return false; }, 500);
        const AudioCaptureResult result = stop(*engine);
        if (!changed)
            continue;
        EXPECT_EQ(m_deviceChanges, QStringList { "Mic changed — kept recording" });
        ASSERT_EQ(result.gapMarkers.size(), 1u);
        EXPECT_GT(result.gapMarkers[0], 0.1);
        // Audio kept coming after the change.
        EXPECT_GT(result.durationSeconds, result.gapMarkers[0] + 0.2);
        pactl({ "set-default-source", "lumavert_mic" });
    }
    EXPECT_TRUE(changed);
}

} // namespace
} // namespace lumavert
