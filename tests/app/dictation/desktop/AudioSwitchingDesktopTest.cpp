#include "app/dictation/MicSwitcher.h"
#include "app/dictation/MusicQuieter.h"
#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakePowerState.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "platform/linux/PulseAudioDevices.h"
#include "platform/linux/PulseAudioOutputs.h"
#include "platform/linux/PulseProcessAudio.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>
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

// The real sound server of the private session, with the settings in memory.
class AudioSwitchingDesktopTest : public ::testing::Test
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
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        pactl({ "set-default-sink", "lumavert_null" });
        pactl({ "set-default-source", "lumavert_mic" });
        pactl({ "set-sink-mute", "lumavert_null", "0" });
    }

    void TearDown() override
    {
        if (m_player.state() != QProcess::NotRunning) {
            m_player.kill();
            m_player.waitForFinished();
        }
        for (const QString& module : m_modules)
            pactl({ "unload-module", module });
        pactl({ "set-default-source", "lumavert_mic" });
        pactl({ "set-sink-mute", "lumavert_null", "0" });
        UserDefaultsBackend::install(nullptr);
        m_sessionLock.unlock();
    }

    void play()
    {
        const QString file = m_dir.filePath("music.wav");
        ASSERT_EQ(QProcess::execute("sox",
                      { "-n", "-r", "44100", "-c", "2", file, "synth", "60", "sine", "440", "vol",
                          "0.1" }),
            0);
        m_player.start("paplay", { "--device=lumavert_null", file });
        ASSERT_TRUE(m_player.waitForStarted());
        PulseProcessAudio processes(m_connection);
        ASSERT_TRUE(test::spinUntil(
            [&] {
                for (const auto& process : processes.processes()) {
                    if (process.pid == qint32(m_player.processId()) && process.output)
                        return true;
                }
                return false;
            },
            10000));
    }

    std::unique_ptr<MusicQuieter> makeQuieter()
    {
        return std::make_unique<MusicQuieter>(
            MusicQuieter::Services { std::make_shared<PulseAudioOutputs>(m_connection),
                std::make_shared<PulseProcessAudio>(m_connection), UserDefaults::standard(),
                &Clock::system(), qint32(QCoreApplication::applicationPid()) });
    }

    bool sinkMuted() { return pactl({ "get-sink-mute", "lumavert_null" }) == "Mute: yes"; }

    QLockFile m_sessionLock { qEnvironmentVariable("XDG_RUNTIME_DIR")
        + "/lumavert-pulse-tests.lock" };
    std::shared_ptr<PulseConnection> m_connection;
    QStringList m_modules;
    QTemporaryDir m_dir;
    QProcess m_player;
};

TEST_F(AudioSwitchingDesktopTest, QuietsAPlayingStreamAndRestoresIt)
{
    SettingsStore().setQuietMusic(QuietMusic::always);
    auto quieter = makeQuieter();
    // Nothing plays yet: nothing to quiet.
    quieter->begin();
    quieter->waitForDone();
    EXPECT_FALSE(sinkMuted());

    play();
    quieter->begin();
    quieter->waitForDone();
    EXPECT_TRUE(sinkMuted());
    EXPECT_TRUE(UserDefaults::standard()->data(MusicQuieter::pendingKey).has_value());
    quieter->end();
    quieter->waitForDone();
    EXPECT_FALSE(sinkMuted());
    EXPECT_FALSE(UserDefaults::standard()->data(MusicQuieter::pendingKey).has_value());

    // The null sink is no loudspeaker.
    SettingsStore().setQuietMusic(QuietMusic::withSpeakers);
    quieter->begin();
    quieter->waitForDone();
    EXPECT_FALSE(sinkMuted());
}

TEST_F(AudioSwitchingDesktopTest, UnmutesAtTheNextStartAfterACrash)
{
    SettingsStore().setQuietMusic(QuietMusic::always);
    play();
    {
        auto crashed = makeQuieter();
        crashed->begin();
        crashed->waitForDone();
    }
    ASSERT_TRUE(sinkMuted());
    auto next = makeQuieter();
    next->recoverUnfinished();
    next->waitForDone();
    EXPECT_FALSE(sinkMuted());
    EXPECT_FALSE(UserDefaults::standard()->data(MusicQuieter::pendingKey).has_value());
}

TEST_F(AudioSwitchingDesktopTest, SwitchesToARankedSourceWhenItAppears)
{
    auto devices = std::make_shared<PulseAudioDevices>(m_connection);
    MicSwitcher switcher(MicSwitcher::Services { devices, std::make_shared<FakePowerState>(),
        std::make_shared<PulseProcessAudio>(m_connection), &Clock::system(),
        qint32(QCoreApplication::applicationPid()) });
    SettingsStore().setMicRanking({ "lumavert_second" }, { { "lumavert_second", "Null Input" } });
    switcher.start();
    EXPECT_EQ(pactl({ "get-default-source" }), "lumavert_mic");

    const QString module
        = pactl({ "load-module", "module-null-source", "source_name=lumavert_second" });
    ASSERT_FALSE(module.isEmpty());
    m_modules.append(module);
    EXPECT_TRUE(test::spinUntil(
        [&] { return pactl({ "get-default-source" }) == "lumavert_second"; }, 10000));

    // The user moves the default back while a dictation records: left alone until it ends.
    bool recording = true;
    switcher.isRecording = [&] { return recording; };
    pactl({ "set-default-source", "lumavert_mic" });
    switcher.reconsider();
    EXPECT_TRUE(switcher.pendingApply());
    EXPECT_EQ(pactl({ "get-default-source" }), "lumavert_mic");
    recording = false;
    switcher.reconsider();
    EXPECT_EQ(pactl({ "get-default-source" }), "lumavert_second");
}

} // namespace
} // namespace lumavert
