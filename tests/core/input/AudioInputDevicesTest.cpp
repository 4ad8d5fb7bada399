#include "core/input/AudioInputDevices.h"
#include "core/foundation/NotificationCenter.h"
#include "platform/fake/FakeAudioDevices.h"
#include "platform/fake/FakePowerState.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Device = AudioDevices::Device;

TEST(AudioInputDevices, ListsOnlyUsableInputsAndMapsTransports)
{
    FakeAudioDevices backend;
    backend.setDevices({
        Device { 1, "MacBook Microphone", "BuiltIn", AudioTransport::builtIn, 1 },
        Device { 2, "Speakers", "Out", AudioTransport::builtIn, 0 },
        Device { 3, "Unknown streams", "NoStreams", AudioTransport::usb, std::nullopt },
        Device { 4, std::nullopt, "Nameless", AudioTransport::usb, 1 },
        Device { 5, "Lumavert Meeting", "MeetingAgg", AudioTransport::aggregate, 2 },
        Device { 6, "CADefaultDeviceAggregate-123", "CAAgg", AudioTransport::aggregate, 1 },
        Device { 7, "Auto aggregate", "Auto", AudioTransport::systemAggregate, 1 },
        Device { 8, "Private tap", "ai.lumavert.tap.1", AudioTransport::virtualDevice, 1 },
        Device { 9, "Yeti", "USB-Yeti", AudioTransport::usb, 1 },
        Device { 10, "Interface", "TB-1", AudioTransport::thunderbolt, 2 },
        Device { 11, "AirPods", "BT-1", AudioTransport::bluetoothLE, 1 },
        Device { 12, "iPhone", "CC-1", AudioTransport::phoneWireless, 1 },
        Device { 13, "No identifier", std::nullopt, AudioTransport::usb, 1 },
        Device { 14, "Odd transport", "ODD", std::nullopt, 1 },
        Device { 15, "Lumavertical", "LV", AudioTransport::usb, 1 },
    });

    std::vector<quint32> listed;
    for (const auto& device : AudioInputDevices::list(backend))
        listed.push_back(device.id);
    // A device whose identifier cannot be read stays in the plain list.
    EXPECT_EQ(listed, (std::vector<quint32> { 1, 9, 10, 11, 12, 13, 14, 15 }));

    const std::vector<MicDevice> expected {
        { 1, "BuiltIn", "MacBook Microphone", MicTransport::builtIn },
        { 9, "USB-Yeti", "Yeti", MicTransport::usb },
        { 10, "TB-1", "Interface", MicTransport::usb },
        { 11, "BT-1", "AirPods", MicTransport::bluetooth },
        { 12, "CC-1", "iPhone", MicTransport::continuity },
        { 14, "ODD", "Odd transport", MicTransport::other },
        { 15, "LV", "Lumavertical", MicTransport::usb },
    };
    EXPECT_EQ(AudioInputDevices::devices(backend), expected);
}

TEST(AudioInputDevices, NoDevicesAndFailedReads)
{
    FakeAudioDevices backend;
    EXPECT_TRUE(AudioInputDevices::list(backend).empty());
    EXPECT_TRUE(AudioInputDevices::devices(backend).empty());
    EXPECT_FALSE(AudioInputDevices::currentDefaultID(backend));
    EXPECT_FALSE(AudioInputDevices::currentDefaultName(backend));

    backend.setDevices({ FakeAudioDevices::input(4, "Mic", "mic", AudioTransport::usb),
        Device { 5, std::nullopt, "nameless", AudioTransport::usb, 1 } });
    backend.setDefault(4);
    EXPECT_EQ(AudioInputDevices::currentDefaultID(backend), 4u);
    EXPECT_EQ(AudioInputDevices::currentDefaultName(backend), "Mic");
    backend.setDefault(5);
    EXPECT_FALSE(AudioInputDevices::currentDefaultName(backend));
    backend.failDefaultReads(true);
    EXPECT_FALSE(AudioInputDevices::currentDefaultID(backend));
    backend.failListReads(true);
    EXPECT_TRUE(AudioInputDevices::list(backend).empty());
    EXPECT_EQ(AudioInputDevices::transport(backend, 99), MicTransport::other);
}

TEST(AudioInputDevices, SetDefaultReportsFailure)
{
    FakeAudioDevices backend;
    backend.setDevices({ FakeAudioDevices::input(4, "Mic", "mic", AudioTransport::usb) });
    EXPECT_TRUE(AudioInputDevices::setDefault(backend, 4));
    EXPECT_EQ(AudioInputDevices::currentDefaultID(backend), 4u);
    EXPECT_FALSE(AudioInputDevices::setDefault(backend, 77));
    EXPECT_EQ(AudioInputDevices::currentDefaultID(backend), 4u);
}

TEST(AudioInputDevices, LidStateIsOpenWithoutALid)
{
    FakePowerState power;
    EXPECT_FALSE(AudioInputDevices::lidClosed(power));
    power.setLidClosed(true);
    EXPECT_TRUE(AudioInputDevices::lidClosed(power));
    power.setLidClosed(false);
    EXPECT_FALSE(AudioInputDevices::lidClosed(power));
}

TEST(AudioInputDevices, WatchersPostOncePerInstalledListener)
{
    FakeAudioDevices backend;
    int defaultChanges = 0;
    int listChanges = 0;
    auto& center = NotificationCenter::defaultCenter();
    const auto a = center.observe(
        AudioInputDevices::lumavertDefaultInputChanged, [&](const QVariant& object) {
            EXPECT_FALSE(object.isValid());
            ++defaultChanges;
        });
    const auto b = center.observe(
        "ai.lumavert.mac.input-devices-changed", [&](const QVariant&) { ++listChanges; });
    AudioInputDevices::startMonitoringDefaultChanges(backend);
    AudioInputDevices::startMonitoringDeviceList(backend);

    backend.addDevice(FakeAudioDevices::input(4, "Headset", "hs", AudioTransport::usb));
    EXPECT_EQ(listChanges, 1);
    EXPECT_EQ(defaultChanges, 0);
    backend.setDefault(4);
    EXPECT_EQ(defaultChanges, 1);

    AudioInputDevices::startMonitoringDefaultChanges(backend);
    backend.setDefault(std::nullopt);
    EXPECT_EQ(defaultChanges, 3);
    center.remove(a);
    center.remove(b);
}

} // namespace
} // namespace lumavert
