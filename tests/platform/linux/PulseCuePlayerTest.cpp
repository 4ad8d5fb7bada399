#include "platform/linux/PulseCuePlayer.h"

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace lumavert {
namespace {

constexpr int rate = 44100;

QString pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The playback streams this process has open on the server, as the server lists them.
int ownSinkInputs()
{
    const QString pid = QString::number(QCoreApplication::applicationPid());
    return int(pactl({ QStringLiteral("list"), QStringLiteral("sink-inputs") })
                   .count(QStringLiteral("application.process.id = \"%1\"").arg(pid)));
}

constexpr qint16 quiet = 2000;

// `frames` mono frames rising by one a frame from `from`, so that each frame heard on the sink's
// monitor tells which it was.
std::shared_ptr<const CuePlayer::Sound> ramp(int frames, qint16 from)
{
    auto sound = std::make_shared<CuePlayer::Sound>();
    sound->sampleRate = rate;
    sound->channels = 1;
    sound->samples.resize(qsizetype(frames) * 2);
    auto* samples = reinterpret_cast<qint16*>(sound->samples.data());
    for (int i = 0; i < frames; ++i)
        samples[i] = qint16(from + i);
    return sound;
}

// The frames of the recording louder than the silence around the cue.
std::vector<qint16> loudFrames(const QByteArray& recording)
{
    const auto* samples = reinterpret_cast<const qint16*>(recording.constData());
    std::vector<qint16> loud;
    std::copy_if(samples, samples + recording.size() / 2, std::back_inserter(loud),
        [](qint16 s) { return std::abs(s) > quiet; });
    return loud;
}

class PulseCuePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            GTEST_SKIP() << "no sound server";
        m_connection = PulseConnection::shared();
        if (!m_connection->ensureConnected())
            GTEST_SKIP() << "the sound server cannot be reached";
        ASSERT_TRUE(m_sessionLock.tryLock(100000));
        pactl({ "set-default-sink", "lumavert_null" });
        pactl({ "set-sink-mute", "lumavert_null", "0" });
        pactl({ "set-sink-volume", "lumavert_null", "100%" });
    }

    void TearDown() override
    {
        if (m_recorder.state() != QProcess::NotRunning) {
            m_recorder.kill();
            m_recorder.waitForFinished();
        }
        m_sessionLock.unlock();
    }

    // What the null sink plays, from now on, as mono frames at the cue's rate.
    void record()
    {
        m_recorder.start(QStringLiteral("parec"),
            { "--device=lumavert_null.monitor", "--raw", "--format=s16le", "--channels=1",
                QStringLiteral("--rate=%1").arg(rate), "--latency-msec=10" });
        ASSERT_TRUE(m_recorder.waitForStarted());
        // Silence flows before anything plays.
        ASSERT_TRUE(test::spinUntil(
            [&] {
                m_recording += m_recorder.readAllStandardOutput();
                return m_recording.size() > rate / 10;
            },
            15000));
    }

    // Reads on until `quiet` frames of silence follow the last loud one.
    void recordUntilQuiet(int quiet)
    {
        test::spinUntil(
            [&] {
                m_recording += m_recorder.readAllStandardOutput();
                const auto* samples = reinterpret_cast<const qint16*>(m_recording.constData());
                const qsizetype count = m_recording.size() / 2;
                qsizetype last = count;
                while (last > 0 && std::abs(samples[last - 1]) <= quiet)
                    --last;
                return last > 0 && count - last >= quiet;
            },
            15000);
    }

    std::shared_ptr<PulseConnection> m_connection;
    QProcess m_recorder;
    QByteArray m_recording;
    QLockFile m_sessionLock { qEnvironmentVariable("XDG_RUNTIME_DIR")
        + "/lumavert-pulse-tests.lock" };
};

// A cue is heard to its last frame on the sink, and once played no playback stream of the
// process is left on the server. (Its first milliseconds may be missing on the monitor: the
// sink rewinds to mix a new stream in at once, and the monitor has already sent what it
// replaces.)
TEST_F(PulseCuePlayerTest, ACuePlaysToItsEndAndLeavesNoStreamOpen)
{
    ASSERT_EQ(ownSinkInputs(), 0);
    PulseCuePlayer player(m_connection);
    record();
    const int frames = rate / 4;
    const qint16 from = 3000;
    player.play(ramp(frames, from));
    ASSERT_EQ(player.playing(), 1);
    ASSERT_TRUE(test::spinUntil([&] { return player.playing() == 0; }, 10000));
    recordUntilQuiet(rate / 10);
    const std::vector<qint16> heard = loudFrames(m_recording);
    ASSERT_GE(heard.size(), std::size_t(frames * 9 / 10));
    EXPECT_EQ(heard.back(), qint16(from + frames - 1));
    // Nothing missing between the first frame heard and the last.
    EXPECT_EQ(heard.back() - heard.front() + 1, qint64(heard.size()));
    EXPECT_EQ(ownSinkInputs(), 0);
}

// Cues over each other, one of them started again while it plays: every stream closes once its
// sound has played, on the server too.
TEST_F(PulseCuePlayerTest, CuesOverEachOtherLeaveNoStreamOpen)
{
    PulseCuePlayer player(m_connection);
    const auto first = ramp(rate / 5, 3000);
    const auto second = ramp(rate / 8, -12000);
    player.play(first);
    player.play(second);
    player.play(first);
    EXPECT_EQ(player.playing(), 2);
    ASSERT_TRUE(test::spinUntil([&] { return player.playing() == 0; }, 10000));
    EXPECT_TRUE(test::spinUntil([&] { return ownSinkInputs() == 0; }, 3000));
}

} // namespace
} // namespace lumavert
