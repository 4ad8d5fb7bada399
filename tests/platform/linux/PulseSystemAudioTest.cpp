#include "platform/linux/PulseSystemAudio.h"
#include "core/meetings/MeetingCapture.h"
#include "platform/linux/PulseAudioInput.h"
#include "platform/linux/PulseConnection.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <signal.h>
#include <time.h>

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

quint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return quint64(now.tv_sec) * 1000000000ull + quint64(now.tv_nsec);
}

// The source-output block of `pactl list source-outputs` that names `text`, empty when none does.
QString sourceOutputWith(const QString& text)
{
    const QStringList blocks = pactl({ "list", "source-outputs" }).split(QStringLiteral("\n\n"));
    for (const QString& block : blocks) {
        if (block.contains(text))
            return block;
    }
    return {};
}

class PulseSystemAudioTest : public ::testing::Test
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
        ASSERT_TRUE(m_sessionLock.tryLock(100000));
        pactl({ "set-default-sink", "lumavert_null" });
        pactl({ "set-default-source", "lumavert_mic" });
        // An idle null sink delivers in long bursts; a playing stream keeps it flowing.
        m_keepAlive.start(QStringLiteral("pacat"),
            { "--playback", "--raw", "--latency-msec=10", "-d", "lumavert_null", "/dev/zero" });
        ASSERT_TRUE(m_keepAlive.waitForStarted());
    }

    void TearDown() override
    {
        for (QProcess* process : { &m_keepAlive, &m_player }) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
        pactl({ "set-default-sink", "lumavert_null" });
        for (const QString& module : m_modules)
            pactl({ "unload-module", module });
        m_sessionLock.unlock();
    }

    // Plays 16 kHz mono 16-bit samples into `sink`, to the end.
    void play(const std::vector<qint16>& samples, const QString& sink = "lumavert_null")
    {
        const QString path = m_dir.filePath(QStringLiteral("play.raw"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * 2));
        file.close();
        m_player.start(QStringLiteral("pacat"),
            { "--playback", "--raw", "--format=s16le", "--rate=16000", "--channels=1",
                "--latency-msec=20", "-d", sink, path });
        ASSERT_TRUE(m_player.waitForStarted());
    }
    void waitForPlayer()
    {
        ASSERT_TRUE(
            test::spinUntil([this] { return m_player.state() == QProcess::NotRunning; }, 20000));
    }

    QLockFile m_sessionLock { qEnvironmentVariable("XDG_RUNTIME_DIR")
        + "/lumavert-pulse-tests.lock" };
    std::shared_ptr<PulseConnection> m_connection;
    QProcess m_keepAlive;
    QProcess m_player;
    QStringList m_modules;
    QTemporaryDir m_dir;
};

// Dictation's loop, and the paced one a meeting's streams run on.
enum class Loop { threaded, paced };

class PulseSystemAudioLoopTest : public PulseSystemAudioTest,
                                 public ::testing::WithParamInterface<Loop>
{
protected:
    void SetUp() override
    {
        PulseSystemAudioTest::SetUp();
        if (IsSkipped() || HasFatalFailure() || GetParam() == Loop::threaded)
            return;
        m_connection = PulseConnection::paced(PulseConnection::recordingPace);
        ASSERT_TRUE(m_connection->ensureConnected());
    }
};

INSTANTIATE_TEST_SUITE_P(Loops, PulseSystemAudioLoopTest,
    ::testing::Values(Loop::threaded, Loop::paced), [](const ::testing::TestParamInfo<Loop>& loop) {
        return loop.param == Loop::threaded ? "threaded" : "paced";
    });

TEST_P(PulseSystemAudioLoopTest, TapsTheDefaultSinksMonitorAndLeavesPlaybackAlone)
{
    PulseSystemAudio audio(m_connection);
    auto tap = audio.makeTap();
    std::mutex mutex;
    double peak = 0;
    quint64 lastHost = 0;
    bool ordered = true;
    bool dated = true;
    const auto started = tap->start([&](const AudioBufferView& buffer) {
        std::lock_guard lock(mutex);
        EXPECT_EQ(buffer.format.sampleFormat, AudioFormat::SampleFormat::float32);
        EXPECT_EQ(buffer.format.sampleRate, 16000);
        EXPECT_EQ(buffer.format.channelCount, 1u);
        const auto* samples = static_cast<const float*>(buffer.data);
        for (quint32 i = 0; i < buffer.frameLength; ++i)
            peak = std::max(peak, double(std::fabs(samples[i])));
        const quint64 host = buffer.hostTimeNs.value_or(0);
        dated = dated && host > 0 && host < monotonicNs();
        ordered = ordered && host >= lastHost;
        lastHost = host;
    });
    ASSERT_TRUE(started.has_value()) << qPrintable(started.error().description());
    EXPECT_EQ(static_cast<PulseSystemAudioTap&>(*tap).monitorName(), "lumavert_null.monitor");
    const QString block = sourceOutputWith(QStringLiteral("Lumavert Meeting"));
    EXPECT_TRUE(block.contains(QStringLiteral("application.name = \"Lumavert\"")))
        << qPrintable(block);
    EXPECT_TRUE(block.contains(QStringLiteral("media.name = \"Lumavert Meeting\"")));

    std::vector<qint16> tone(16000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = qint16(16000 * std::sin(2 * M_PI * 440 * double(i) / 16000));
    play(tone);
    ASSERT_TRUE(test::spinUntil([&] {
        std::lock_guard lock(mutex);
        return peak > 0.2;
    }));
    // The player still plays to the sink, unmuted: the tap took nothing from what the user hears.
    EXPECT_TRUE(pactl({ "list", "sink-inputs" }).contains(QStringLiteral("Corked: no")));
    EXPECT_EQ(pactl({ "get-sink-mute", "lumavert_null" }), "Mute: no");
    waitForPlayer();
    tap->stop();
    tap->stop();
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(dated);
        EXPECT_TRUE(ordered);
    }
    EXPECT_TRUE(sourceOutputWith(QStringLiteral("Lumavert Meeting")).isEmpty());
}

// A buffer is dated by its first frame, from the latency the server last reported or, without
// timing, the buffer's length; a latency that grew since the last buffer never dates one earlier.
TEST(PulseRecordDates, DateEachBufferByItsFirstFrameAndNeverGoBack)
{
    PulseRecordDates dates;
    struct Step
    {
        quint64 arrivalNs;
        std::optional<quint64> latencyNs;
        quint64 dated;
    };
    const Step steps[] = {
        { 1'000'000'000, 40'000'000, 960'000'000 },
        // 1600 frames at 16 kHz: 100 ms.
        { 1'100'000'000, std::nullopt, 1'000'000'000 },
        // The latency jumped by 50 ms: the date stays where the last one was.
        { 1'110'000'000, 160'000'000, 1'000'000'000 },
        { 1'200'000'000, 40'000'000, 1'160'000'000 },
        // More latency than time since the clock began: the start of the clock, kept from going
        // back.
        { 10, 40'000'000, 1'160'000'000 },
    };
    for (const Step& step : steps)
        EXPECT_EQ(dates.date(step.arrivalNs, step.latencyNs, 1600, 16000), step.dated)
            << step.arrivalNs;
    dates.reset();
    EXPECT_EQ(dates.date(quint64(10), std::optional<quint64>(40), 1600, 16000), 0u);
}

// A paced reader dates a run by its position on the stream, from where the server said its
// source was: the same frame gets the same date however late the batch holding it is read, and
// both tracks of a meeting stay together. A timing older than a pause, or none, falls back to the
// arrival less the run's length; no date is later than the frames could have arrived.
TEST(PulseRecordDates, APacedRunIsDatedByItsPositionNotItsArrival)
{
    // The source wrote frame 16,000 (one second in) at 2 s; its latency is 10 ms, so frame 0
    // was made at 0.99 s and frame 16,000 at 1.99 s.
    const PulseRecordTiming timing { 2'000'000'000, 16'000, 10'000'000 };
    struct Step
    {
        const char* what;
        quint64 position;
        quint64 arrivalNs;
        std::optional<PulseRecordTiming> timing;
        quint32 readable;
        quint64 dated;
    };
    const Step steps[] = {
        { "read on time", 16'000, 2'100'000'000, timing, 1600, 1'990'000'000 },
        { "read a pace late", 16'000, 2'200'000'000, timing, 3200, 1'990'000'000 },
        { "read three paces late", 16'000, 2'400'000'000, timing, 6400, 1'990'000'000 },
        { "ahead of the measure", 17'600, 2'300'000'000, timing, 1600, 2'090'000'000 },
        { "behind the measure", 14'400, 2'000'000'000, timing, 1600, 1'890'000'000 },
        { "no timing yet", 16'000, 2'200'000'000, std::nullopt, 1600, 2'100'000'000 },
        // A stream paused for 5 s since the measure: its frames are not 5 s old.
        { "a timing older than a pause", 16'000, 7'200'000'000, timing, 1600, 7'100'000'000 },
        // A source latency larger than the truth must not date frames after they arrived.
        { "a date after the arrival", 16'000, 2'050'000'000,
            PulseRecordTiming { 2'000'000'000, 14'400, 0 }, 1600, 1'950'000'000 },
        { "before the clock began", 0, 50'000'000, PulseRecordTiming { 10, 16'000, 0 }, 16, 0 },
    };
    for (const Step& step : steps) {
        PulseRecordDates dates;
        dates.advance(step.position);
        EXPECT_EQ(
            dates.dateAtPosition(step.arrivalNs, step.timing, step.readable, 16000), step.dated)
            << step.what;
    }

    // Two tracks read in different wake-ups, one a pace later, against their own timings, and a
    // hole on the second: the frames made at the same instant get the same date.
    PulseRecordDates mic;
    PulseRecordDates system;
    mic.advance(8000);
    system.advance(4000);
    system.advance(4000); // a hole, then samples
    const auto micDate = mic.dateAtPosition(
        2'100'000'000, PulseRecordTiming { 1'500'000'000, 8000, 0 }, 1600, 16000);
    const auto systemDate = system.dateAtPosition(
        2'200'000'000, PulseRecordTiming { 1'700'000'000, 11'200, 0 }, 3200, 16000);
    EXPECT_EQ(micDate, 1'500'000'000u);
    EXPECT_EQ(systemDate, micDate);

    // Never earlier than the run before.
    EXPECT_EQ(mic.dateAtPosition(
                  2'200'000'000, PulseRecordTiming { 1'000'000'000, 8000, 0 }, 1600, 16000),
        micDate);
    mic.reset();
    EXPECT_EQ(
        mic.dateAtPosition(1'000'000'000, PulseRecordTiming { 900'000'000, 0, 0 }, 1600, 16000),
        900'000'000u);
}

TEST_F(PulseSystemAudioTest, ANewDefaultSinkIsAnnouncedAndTheNextTapFollowsIt)
{
    PulseSystemAudio audio(m_connection);
    int changes = 0;
    bool onMainThread = true;
    auto receiver = std::make_unique<QObject>();
    QObject::connect(&audio, &SystemAudio::defaultOutputChanged, receiver.get(), [&] {
        ++changes;
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
    });
    bool ok = false;
    m_modules.append(pactl({ "load-module", "module-null-sink", "sink_name=lumavert_other" }, &ok));
    ASSERT_TRUE(ok);
    test::spinUntil([] { return false; }, 200);
    EXPECT_EQ(changes, 0);
    pactl({ "set-default-sink", "lumavert_other" });
    ASSERT_TRUE(test::spinUntil([&] { return changes == 1; }));
    EXPECT_TRUE(onMainThread);
    auto tap = audio.makeTap();
    ASSERT_TRUE(tap->start([](const AudioBufferView&) {}).has_value());
    EXPECT_EQ(static_cast<PulseSystemAudioTap&>(*tap).monitorName(), "lumavert_other.monitor");
    tap->stop();
    receiver.reset();
    pactl({ "set-default-sink", "lumavert_null" });
    test::spinUntil([] { return false; }, 200);
    EXPECT_EQ(changes, 1);
}

// The session's microphone is a remap of the sink's monitor: one click played into the sink is
// heard on both tracks, and the shared timeline puts it at the same sample within the tolerance.
TEST_P(PulseSystemAudioLoopTest, AClickLandsAtTheSameSampleOnBothTracks)
{
    MeetingCapture::Dependencies deps;
    auto connection = m_connection;
    deps.microphone = [connection] { return std::make_shared<PulseAudioInput>(connection); };
    deps.systemAudio = std::make_shared<PulseSystemAudio>(m_connection);
    const QString folder = m_dir.filePath(QStringLiteral("meeting"));
    auto capture = MeetingCapture::create(folder, deps);
    const auto started = capture->start(true);
    ASSERT_TRUE(started.has_value()) << qPrintable(started.error());
    ASSERT_TRUE(capture->capturingSystemAudio());
    // Both streams deliver before the click is played.
    ASSERT_TRUE(
        test::spinUntil([&] { return !capture->micStale() && capture->elapsed() > 2.5; }, 10000));

    std::vector<qint16> click(16000, 0);
    for (int i = 8000; i < 8016; ++i)
        click[std::size_t(i)] = 24000;
    play(click);
    waitForPlayer();
    test::spinUntil([] { return false; }, 600);
    capture->stop();

    const auto firstLoud = [&](const char* name) -> qint64 {
        const auto samples = MeetingCapture::readSamples(
            QDir(folder).filePath(QLatin1String(name)), 0, MeetingCapture::recordedSamples(folder));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (std::fabs(samples[i]) > 0.3f)
                return qint64(i);
        }
        return -1;
    };
    const qint64 mic = firstLoud("mic.raw");
    const qint64 system = firstLoud("system.raw");
    ASSERT_GE(mic, 0);
    ASSERT_GE(system, 0);
    EXPECT_LE(std::llabs(mic - system), MeetingStream::tolerance) << mic << " vs " << system;
}

// A pace far longer than any wait here: a caller that waited it out would miss every deadline
// (the connection's and the stream's are 3 s), so each answer shows the waiter cut the sleep.
TEST_F(PulseSystemAudioTest, WhoeverWaitsOnAPacedConnectionIsAnsweredWithoutWaitingOutThePace)
{
    const auto connection = PulseConnection::paced(std::chrono::minutes(10));
    ASSERT_TRUE(connection->ensureConnected());
    {
        PulseConnection::Lock lock(*connection);
        EXPECT_TRUE(connection->askDefaults().has_value());
    }
    PulseSystemAudio audio(connection);
    for (int round = 0; round < 2; ++round) {
        auto tap = audio.makeTap();
        const auto started = tap->start([](const AudioBufferView&) {});
        ASSERT_TRUE(started.has_value()) << qPrintable(started.error().description());
        EXPECT_TRUE(connection->isConnected());
        tap->stop();
    }
}

// A meeting's two captures share the paced connection: the server goes only with the last of
// them, and the next meeting's captures connect again. Dictation's connection stays.
TEST_P(PulseSystemAudioLoopTest, APacedConnectionLetsTheServerGoWithItsLastCapture)
{
    const bool paced = GetParam() == Loop::paced;
    PulseSystemAudio audio(m_connection);
    for (int meeting = 0; meeting < 2; ++meeting) {
        SCOPED_TRACE(meeting);
        auto microphone = std::make_unique<PulseAudioInput>(m_connection);
        auto tap = audio.makeTap();
        ASSERT_EQ(microphone->inputFormat(), PulseAudioInput::captureFormat());
        ASSERT_TRUE(microphone->open(
            PulseAudioInput::captureFormat(), 1600, [](const AudioBufferView&) {}));
        ASSERT_TRUE(microphone->start().has_value());
        const auto started = tap->start([](const AudioBufferView&) {});
        ASSERT_TRUE(started.has_value()) << qPrintable(started.error().description());
        tap.reset();
        EXPECT_TRUE(m_connection->isConnected());
        EXPECT_TRUE(microphone->isRunning());
        microphone.reset();
        EXPECT_EQ(m_connection->isConnected(), !paced);
    }
}

// Run only as the child of the test below: records into the folder it is given until killed.
TEST(PulseSystemAudioChild, RecordsUntilKilled)
{
    const QString folder = qEnvironmentVariable("LUMAVERT_TEST_RECORD_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by AKilledRecordingKeepsAllButItsLastSecond";
    auto connection = PulseConnection::shared();
    ASSERT_TRUE(connection->ensureConnected());
    MeetingCapture::Dependencies deps;
    deps.microphone = [connection] { return std::make_shared<PulseAudioInput>(connection); };
    deps.systemAudio = std::make_shared<PulseSystemAudio>(connection);
    const quint64 origin = monotonicNs();
    auto capture = MeetingCapture::create(folder, deps);
    ASSERT_TRUE(capture->start(true).has_value());
    QSaveFile marker(QDir(folder).filePath(QStringLiteral("origin")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write(QByteArray::number(origin));
    ASSERT_TRUE(marker.commit());
    test::spinUntil([] { return false; }, 100000);
}

// A killed recorder loses only what its drain had not yet written: under a second.
TEST_F(PulseSystemAudioTest, AKilledRecordingKeepsAllButItsLastSecond)
{
    const QString folder = m_dir.filePath(QStringLiteral("killed"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMAVERT_TEST_RECORD_FOLDER"), folder);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
        { "--gtest_filter=PulseSystemAudioChild.RecordsUntilKilled" });
    ASSERT_TRUE(child.waitForStarted());
    const QString originFile = QDir(folder).filePath(QStringLiteral("origin"));
    ASSERT_TRUE(test::spinUntil([&] { return QFileInfo::exists(originFile); }, 20000));
    QFile file(originFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const quint64 origin = file.readAll().toULongLong();
    // Three seconds in, the microphone has long been flowing.
    ASSERT_TRUE(test::spinUntil(
        [&] { return MeetingCapture::recordedSamples(folder) >= 3 * 16000; }, 20000));
    const quint64 killedAt = monotonicNs();
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));

    const qint64 heard = qint64((killedAt - origin) * 16000 / 1000000000ull);
    const qint64 micSamples
        = QFileInfo(QDir(folder).filePath(QStringLiteral("mic.raw"))).size() / 2;
    EXPECT_GE(micSamples, heard - 16000) << micSamples << " of " << heard;
    EXPECT_LE(micSamples, heard + MeetingStream::tolerance);
    EXPECT_EQ(QFileInfo(QDir(folder).filePath(QStringLiteral("system.raw"))).size() % 2, 0);
}

} // namespace
} // namespace lumavert
