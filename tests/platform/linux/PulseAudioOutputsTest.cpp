#include "platform/linux/PulseAudioOutputs.h"
#include "core/input/PlaybackApps.h"
#include "core/input/QuietAudio.h"
#include "platform/AudioDevices.h"
#include "platform/linux/PulseProcessAudio.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

QString pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class PulseAudioOutputsTest : public ::testing::Test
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
        m_sink = QuietAudio::device(m_outputs, "lumavert_null");
        ASSERT_TRUE(m_sink) << "the session has no lumavert_null sink";
    }

    void TearDown() override
    {
        for (QProcess* process : { &m_player, &m_recorder }) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
        pactl({ "set-sink-mute", "lumavert_null", "0" });
        pactl({ "set-sink-volume", "lumavert_null", "100%" });
        m_sessionLock.unlock();
    }

    // Plays noise made by sox into the null sink until the test ends.
    void play()
    {
        const QString file = m_dir.filePath("noise.wav");
        ASSERT_EQ(
            QProcess::execute("sox",
                { "-n", "-r", "44100", "-c", "2", file, "synth", "60", "pinknoise", "vol", "0.1" }),
            0);
        m_player.start("paplay", { "--device=lumavert_null", file });
        ASSERT_TRUE(m_player.waitForStarted());
    }

    std::optional<AudioProcessSnapshot> program(const QProcess& started)
    {
        for (const auto& process : m_processes.processes()) {
            if (process.pid == qint32(started.processId()))
                return process;
        }
        return std::nullopt;
    }

    QLockFile m_sessionLock { qEnvironmentVariable("XDG_RUNTIME_DIR")
        + "/lumavert-pulse-tests.lock" };
    std::shared_ptr<PulseConnection> m_connection;
    PulseAudioOutputs m_outputs;
    PulseProcessAudio m_processes;
    std::optional<quint32> m_sink;
    QTemporaryDir m_dir;
    QProcess m_player;
    QProcess m_recorder;
};

TEST_F(PulseAudioOutputsTest, ListsTheSinkAsTheDefaultOutput)
{
    EXPECT_EQ(QuietAudio::defaultOutput(m_outputs), m_sink);
    EXPECT_EQ(QuietAudio::uid(m_outputs, *m_sink), "lumavert_null");
    const auto device = m_outputs.device(*m_sink);
    ASSERT_TRUE(device);
    // A null sink is no loudspeaker.
    EXPECT_EQ(device->transport, AudioTransport::virtualDevice);
    EXPECT_FALSE(QuietAudio::outputIsSpeakers(m_outputs, *m_sink));
    // Sources are not outputs.
    EXPECT_EQ(QuietAudio::device(m_outputs, "lumavert_mic"), std::nullopt);
}

TEST_F(PulseAudioOutputsTest, SilencesAndRestoresTheSink)
{
    EXPECT_TRUE(m_outputs.hasSettableMute(*m_sink));
    const auto state = QuietAudio::silenceOutput(m_outputs, *m_sink);
    EXPECT_EQ(state, QuietAudio::OutputState::unmuted());
    EXPECT_EQ(pactl({ "get-sink-mute", "lumavert_null" }), "Mute: yes");
    // Silencing twice changes nothing more.
    EXPECT_EQ(QuietAudio::silenceOutput(m_outputs, *m_sink), std::nullopt);
    QuietAudio::restoreOutput(m_outputs, *m_sink, *state);
    EXPECT_EQ(pactl({ "get-sink-mute", "lumavert_null" }), "Mute: no");
}

TEST_F(PulseAudioOutputsTest, SetsAndReadsTheVolume)
{
    EXPECT_FLOAT_EQ(m_outputs.volume(*m_sink).value_or(-1), 1.0f);
    ASSERT_TRUE(m_outputs.setVolume(*m_sink, 0.0f));
    EXPECT_EQ(m_outputs.volume(*m_sink), 0.0f);
    QuietAudio::restoreOutput(m_outputs, *m_sink, QuietAudio::OutputState::volume(0.5f));
    EXPECT_NEAR(m_outputs.volume(*m_sink).value_or(-1), 0.5f, 0.001f);
    // Moved by the user: left alone.
    pactl({ "set-sink-volume", "lumavert_null", "30%" });
    QuietAudio::restoreOutput(m_outputs, *m_sink, QuietAudio::OutputState::volume(0.9f));
    EXPECT_NEAR(m_outputs.volume(*m_sink).value_or(-1), 0.3f, 0.01f);
}

TEST_F(PulseAudioOutputsTest, SeesAPlayingProgramAndARecordingOne)
{
    play();
    ASSERT_TRUE(test::spinUntil([&] { return program(m_player).has_value(); }, 10000));
    const auto player = *program(m_player);
    EXPECT_TRUE(player.output);
    EXPECT_FALSE(player.input);
    // paplay is pacat under another name.
    EXPECT_EQ(player.bundleID, "pacat");
    const qint32 own = qint32(QCoreApplication::applicationPid());
    EXPECT_EQ(PlaybackApps::toQuiet(m_processes.processes(), own).size(), 1u);
    EXPECT_FALSE(PlaybackApps::callActive(m_processes.processes(), own));

    // Listening to the sink's monitor is not using a microphone.
    m_recorder.start("parec", { "--device=lumavert_null.monitor", "/dev/null" });
    ASSERT_TRUE(m_recorder.waitForStarted());
    ASSERT_TRUE(test::spinUntil([&] { return program(m_recorder).has_value(); }, 10000));
    EXPECT_FALSE(program(m_recorder)->input);
    m_recorder.kill();
    m_recorder.waitForFinished();

    m_recorder.start("parec", { "--device=lumavert_mic", "/dev/null" });
    ASSERT_TRUE(m_recorder.waitForStarted());
    ASSERT_TRUE(test::spinUntil(
        [&] { return program(m_recorder).has_value() && program(m_recorder)->input; }, 10000));
    EXPECT_TRUE(PlaybackApps::callActive(m_processes.processes(), own));
}

} // namespace
} // namespace lumavert
