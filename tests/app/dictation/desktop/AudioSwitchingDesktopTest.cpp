#include "app/dictation/MicSwitcher.h"
#include "app/dictation/MusicQuieter.h"
#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeClock.h"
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

// The real outputs, with the process killed as one call reaches the server: what the settings
// hold at that moment is what the next start finds on disk.
class OutputsKilledAtAMute final : public AudioOutputs
{
public:
    OutputsKilledAtAMute(std::shared_ptr<PulseConnection> connection, bool killAtMute)
        : m_real(std::move(connection))
        , m_killAtMute(killAtMute)
    {
    }
    std::optional<std::vector<Device>> devices() override { return m_real.devices(); }
    std::optional<Device> device(quint32 id) override { return m_real.device(id); }
    std::optional<quint32> defaultOutputDevice() override { return m_real.defaultOutputDevice(); }
    bool hasSettableMute(quint32 id) override { return m_real.hasSettableMute(id); }
    std::optional<bool> mute(quint32 id) override { return m_real.mute(id); }
    bool setMute(quint32 id, bool muted) override
    {
        if (killed)
            return false;
        if (muted != m_killAtMute)
            return m_real.setMute(id, muted);
        // Killed just after the mute landed, or just before the unmute did.
        const bool done = muted && m_real.setMute(id, muted);
        killed = true;
        onDisk = UserDefaults::standard()->data(MusicQuieter::pendingKey);
        return done;
    }
    std::optional<float> volume(quint32 id) override { return m_real.volume(id); }
    bool setVolume(quint32 id, float volume) override
    {
        return !killed && m_real.setVolume(id, volume);
    }

    bool killed = false;
    std::optional<QByteArray> onDisk;

private:
    PulseAudioOutputs m_real;
    bool m_killAtMute;
};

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

// A kill while the output is quieted, at the worst moment, is put right at any later start.
TEST_F(AudioSwitchingDesktopTest, AKillAroundTheMuteIsPutRightAtAnyLaterStart)
{
    using namespace std::chrono_literals;
    SettingsStore().setQuietMusic(QuietMusic::always);
    play();
    struct Case
    {
        const char* label;
        bool killAtMute; // else at the unmute
        std::chrono::seconds nextStartAfter;
    };
    const Case cases[] = {
        { "killed as the mute landed, started a minute later", true, 60s },
        { "killed as the mute landed, started two hours later", true, 2h },
        { "killed before the unmute landed, started a minute later", false, 60s },
        { "killed before the unmute landed, started a day later", false, 24h },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        pactl({ "set-sink-mute", "lumavert_null", "0" });
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        SettingsStore().setQuietMusic(QuietMusic::always);
        FakeClock clock;
        auto outputs = std::make_shared<OutputsKilledAtAMute>(m_connection, c.killAtMute);
        {
            MusicQuieter dying(
                MusicQuieter::Services { outputs, std::make_shared<PulseProcessAudio>(m_connection),
                    UserDefaults::standard(), &clock, qint32(QCoreApplication::applicationPid()) });
            dying.begin();
            dying.end();
            dying.waitForDone();
        }
        ASSERT_TRUE(outputs->killed);
        ASSERT_TRUE(sinkMuted());

        // The next start finds only what was on disk at the kill.
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        if (outputs->onDisk)
            UserDefaults::standard()->set(MusicQuieter::pendingKey, *outputs->onDisk);
        clock.advance(c.nextStartAfter);
        MusicQuieter next(
            MusicQuieter::Services { std::make_shared<PulseAudioOutputs>(m_connection),
                std::make_shared<PulseProcessAudio>(m_connection), UserDefaults::standard(), &clock,
                qint32(QCoreApplication::applicationPid()) });
        next.recoverUnfinished();
        next.waitForDone();
        EXPECT_FALSE(sinkMuted());
        EXPECT_FALSE(UserDefaults::standard()->data(MusicQuieter::pendingKey).has_value());
    }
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
