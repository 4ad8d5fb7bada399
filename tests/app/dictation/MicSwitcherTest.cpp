#include "app/dictation/MicSwitcher.h"
#include "core/foundation/SettingsStore.h"
#include "core/input/AudioInputDevices.h"
#include "platform/fake/FakeAudioDevices.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakePowerState.h"
#include "platform/fake/FakeProcessAudio.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

constexpr qint32 kOwnPID = 555;
constexpr quint32 kBuiltIn = 1;
constexpr quint32 kUSB = 2;
constexpr quint32 kHeadset = 3;

// The fake devices, with a default change that can be made to fail.
class Devices final : public AudioDevices
{
public:
    Devices()
    {
        connect(
            &fake, &AudioDevices::defaultInputChanged, this, &AudioDevices::defaultInputChanged);
        connect(&fake, &AudioDevices::deviceListChanged, this, &AudioDevices::deviceListChanged);
    }

    std::optional<std::vector<Device>> devices() override { return fake.devices(); }
    std::optional<Device> device(quint32 id) override { return fake.device(id); }
    std::optional<quint32> defaultInputDevice() override { return fake.defaultInputDevice(); }
    int setDefaultInputDevice(quint32 id) override
    {
        ++sets;
        return failSets ? 1 : fake.setDefaultInputDevice(id);
    }

    FakeAudioDevices fake;
    bool failSets = false;
    int sets = 0;
};

class MicSwitcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        devices->fake.setDevices({
            FakeAudioDevices::input(
                kBuiltIn, "Built-in Microphone", "alsa_input.pci", AudioTransport::builtIn),
            FakeAudioDevices::input(
                kUSB, "Yeti Stereo Microphone", "alsa_input.usb-yeti", AudioTransport::usb),
            FakeAudioDevices::input(
                kHeadset, "WH-1000XM4", "bluez_input.00_1B", AudioTransport::bluetooth),
        });
        devices->fake.setDefault(kBuiltIn);
        power->setLidClosed(false);
    }
    void TearDown() override { UserDefaultsBackend::install(nullptr); }

    quint32 defaultInput() { return devices->fake.defaultInputDevice().value_or(0); }
    // The user's ranking, as the settings page writes it.
    void rank(const QStringList& uids)
    {
        QMap<QString, QString> names;
        for (const auto& device : AudioInputDevices::devices(*devices))
            names.insert(device.uid, device.name);
        SettingsStore().setMicRanking(uids, names);
    }

    std::shared_ptr<Devices> devices = std::make_shared<Devices>();
    std::shared_ptr<FakePowerState> power = std::make_shared<FakePowerState>();
    std::shared_ptr<FakeProcessAudio> processes = std::make_shared<FakeProcessAudio>();
    FakeClock clock;
    MicSwitcher switcher { MicSwitcher::Services { devices, power, processes, &clock, kOwnPID } };
};

TEST(MicSwitcherNames, LongNamesAreCut)
{
    struct Case
    {
        QString name;
        QString shown;
    };
    const Case cases[] = {
        { "Short", "Short" },
        { "Exactly twenty-two ch", "Exactly twenty-two ch" },
        { QString(22, 'x'), QString(22, 'x') },
        { QString(23, 'x'), QString(20, 'x') + "…" },
        { "Microphone array of the  dock", "Microphone array of…" },
        // Counted and cut in characters as the user sees them, never inside one.
        { QString(19, 'x') + "👩‍👩‍👧‍👦 Studio Mic",
            QString(19, 'x') + "👩‍👩‍👧‍👦…" },
        { QString(19, 'x') + "🇫🇷🇩🇪", QString(19, 'x') + "🇫🇷🇩🇪" },
        { QString(19, 'x') + "🇫🇷🇩🇪🇮🇹🇪🇸", QString(19, 'x') + "🇫🇷…" },
        { QString(19, 'x') + "é́ Mic", QString(19, 'x') + "é́…" },
        { "🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️",
            "🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙️🎙"
            "️" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MicSwitcher::displayName(c.name), c.shown) << c.name.toStdString();
}

TEST_F(MicSwitcherTest, ClosedLidMovesAwayFromTheBuiltInMicAndSaysSo)
{
    EXPECT_EQ(switcher.prepareCapture(), std::nullopt);
    EXPECT_EQ(defaultInput(), kBuiltIn);

    power->setLidClosed(true);
    test::LogLines log;
    EXPECT_EQ(switcher.prepareCapture(), "Lid closed, so using Yeti Stereo Microphone");
    EXPECT_EQ(defaultInput(), kUSB);
    EXPECT_EQ(
        log.lines(), QStringList { "mic switcher: Built-in Microphone → Yeti Stereo Microphone" });
}

TEST_F(MicSwitcherTest, RankingSwitchIsMadeButNotAnnounced)
{
    rank({ "alsa_input.usb-yeti", "alsa_input.pci" });
    EXPECT_EQ(switcher.prepareCapture(), std::nullopt);
    EXPECT_EQ(defaultInput(), kUSB);
}

TEST_F(MicSwitcherTest, SilentMicIsAvoidedForTenMinutes)
{
    test::LogLines log;
    EXPECT_EQ(switcher.micWasSilent(kBuiltIn),
        "Mic was silent, switched to Yeti Stereo Microphone. Say it again.");
    EXPECT_EQ(defaultInput(), kUSB);
    EXPECT_TRUE(
        log.lines().contains("mic switcher: Built-in Microphone silent → Yeti Stereo Microphone"));

    // The ranking would go back to the built-in microphone, but it was silent a moment ago.
    rank({ "alsa_input.pci", "alsa_input.usb-yeti" });
    devices->fake.setDefault(kBuiltIn);
    EXPECT_EQ(switcher.prepareCapture(),
        "Built-in Microphone was silent, so using Yeti Stereo Microphone");
    EXPECT_EQ(defaultInput(), kUSB);

    clock.advance(599s);
    switcher.reconsider();
    EXPECT_EQ(defaultInput(), kUSB);
    clock.advance(1s);
    EXPECT_EQ(switcher.prepareCapture(), std::nullopt);
    EXPECT_EQ(defaultInput(), kBuiltIn);
}

TEST_F(MicSwitcherTest, SilentBluetoothIsLeftAtOnceButNotRemembered)
{
    rank({ "bluez_input.00_1B", "alsa_input.usb-yeti" });
    devices->fake.setDefault(kHeadset);
    EXPECT_EQ(switcher.micWasSilent(kHeadset),
        "Mic was silent, switched to Yeti Stereo Microphone. Say it again.");
    EXPECT_EQ(defaultInput(), kUSB);
    // The next dictation goes back to the headset.
    EXPECT_EQ(switcher.prepareCapture(), std::nullopt);
    EXPECT_EQ(defaultInput(), kHeadset);
}

TEST_F(MicSwitcherTest, SilentMicSentences)
{
    EXPECT_EQ(switcher.micWasSilent(99), std::nullopt);

    devices->failSets = true;
    EXPECT_EQ(switcher.micWasSilent(kBuiltIn), "Built-in Microphone hears nothing.");

    devices->failSets = false;
    devices->fake.setDevices({ FakeAudioDevices::input(
        kUSB, "A microphone with a long name", "alsa_input.usb-long", AudioTransport::usb) });
    EXPECT_EQ(switcher.micWasSilent(kUSB),
        "A microphone with a… hears nothing. Check it in Sound settings.");
}

TEST_F(MicSwitcherTest, AnotherProgramRecordingHoldsTheChangeBack)
{
    processes->setProcesses({ AudioProcessSnapshot { 1, 40, "us.zoom.Zoom", true, true } });
    rank({ "alsa_input.usb-yeti" });
    switcher.reconsider();
    EXPECT_TRUE(switcher.pendingApply());
    EXPECT_EQ(defaultInput(), kBuiltIn);

    // Our own capture and the speech services do not count.
    processes->setProcesses({ AudioProcessSnapshot { 1, kOwnPID, "lumavert", false, true },
        AudioProcessSnapshot { 2, 41, "speech-dispatcher", false, true } });
    switcher.reconsider();
    EXPECT_FALSE(switcher.pendingApply());
    EXPECT_EQ(defaultInput(), kUSB);
}

TEST_F(MicSwitcherTest, RecordingHoldsTheChangeBackUntilTheNextCapture)
{
    bool recording = true;
    switcher.isRecording = [&] { return recording; };
    rank({ "alsa_input.usb-yeti" });
    switcher.reconsider();
    EXPECT_TRUE(switcher.pendingApply());
    EXPECT_EQ(defaultInput(), kBuiltIn);
    switcher.prepareCapture();
    EXPECT_FALSE(switcher.pendingApply());
    EXPECT_EQ(defaultInput(), kUSB);

    rank({ "alsa_input.pci" });
    bool meeting = true;
    recording = false;
    switcher.meetingRecording = [&] { return meeting; };
    switcher.reconsider();
    EXPECT_TRUE(switcher.pendingApply());
    meeting = false;
    switcher.reconsider();
    EXPECT_FALSE(switcher.pendingApply());
    EXPECT_EQ(defaultInput(), kBuiltIn);
}

TEST_F(MicSwitcherTest, FixedMicFollowsItsNameToANewIdentifier)
{
    SettingsStore().setMicMode(MicMode::fixed("alsa_input.usb-yeti-old", "Yeti Stereo Microphone"));
    switcher.reconsider();
    EXPECT_EQ(defaultInput(), kUSB);
    // The setting itself stays as the user made it.
    EXPECT_EQ(SettingsStore().micMode(),
        MicMode::fixed("alsa_input.usb-yeti-old", "Yeti Stereo Microphone"));
}

TEST_F(MicSwitcherTest, RankedMicFollowsItsRememberedNameUnlessBluetooth)
{
    SettingsStore().setMicRanking({ "alsa_input.usb-old", "bluez_input.old" },
        { { "alsa_input.usb-old", "Yeti Stereo Microphone" },
            { "bluez_input.old", "WH-1000XM4" } });
    switcher.reconsider();
    EXPECT_EQ(defaultInput(), kUSB);

    SettingsStore().setMicRanking({ "bluez_input.old" }, { { "bluez_input.old", "WH-1000XM4" } });
    devices->fake.setDefault(kBuiltIn);
    switcher.reconsider();
    EXPECT_EQ(defaultInput(), kBuiltIn);
}

TEST_F(MicSwitcherTest, ReconsidersOnDeviceSettingAndWakeChanges)
{
    switcher.start();
    const int afterStart = devices->sets;
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };

    // A key other than the two is ignored.
    UserDefaults::standard()->set("micRanking", QVariantList { QString("alsa_input.usb-yeti") });
    SettingsStore().setQuietMusic(QuietMusic::always);
    settle();
    EXPECT_EQ(defaultInput(), kBuiltIn);

    SettingsStore().setMicRanking({ "alsa_input.usb-yeti" }, {});
    settle();
    EXPECT_EQ(defaultInput(), kUSB);

    devices->fake.setDefault(kBuiltIn);
    power->announceWake();
    settle();
    EXPECT_EQ(defaultInput(), kUSB);

    devices->fake.setDefault(kBuiltIn);
    devices->fake.addDevice(
        FakeAudioDevices::input(7, "Dock", "alsa_input.usb-dock", AudioTransport::usb));
    settle();
    EXPECT_EQ(defaultInput(), kUSB);
    EXPECT_GT(devices->sets, afterStart);
}

} // namespace
} // namespace lumavert
