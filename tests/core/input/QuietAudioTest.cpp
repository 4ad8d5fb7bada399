#include "core/input/QuietAudio.h"
#include "platform/AudioDevices.h"
#include "platform/fake/FakeAudioOutputs.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Controls = FakeAudioOutputs::Controls;
using QuietAudio::OutputState;

constexpr OutputRoute hdpn = OutputRoute::headphones;

AudioOutputs::Device output(quint32 id, const QString& uid, std::optional<AudioTransport> transport,
    std::optional<OutputRoute> route = std::nullopt, const QString& name = "Output")
{
    return AudioOutputs::Device { id, name, uid, transport, route };
}

TEST(QuietAudioTest, OutputIsSpeakers)
{
    struct Case
    {
        const char* what;
        AudioOutputs::Device device;
        bool expected;
    };
    const Case cases[] = {
        { "built-in speakers", output(1, "alsa_output.pci.analog-stereo", AudioTransport::builtIn),
            true },
        { "built-in headphones port", output(1, "alsa_output.pci", AudioTransport::builtIn, hdpn),
            false },
        { "uid names headphones", output(1, "usb-HEADPHONES-out", AudioTransport::builtIn), false },
        { "description names headphones",
            output(1, "x", AudioTransport::builtIn, std::nullopt, "Studio headphone amp"), false },
        { "bluetooth headset", output(1, "bluez_sink.00_11", AudioTransport::bluetooth), false },
        { "hdmi", output(1, "alsa_output.hdmi", AudioTransport::hdmi, hdpn), true },
        { "transport unreadable", output(1, "x", std::nullopt), false },
    };
    for (const auto& c : cases) {
        FakeAudioOutputs outputs;
        outputs.addDevice(c.device);
        EXPECT_EQ(QuietAudio::outputIsSpeakers(outputs, 1), c.expected) << c.what;
    }
    FakeAudioOutputs none;
    EXPECT_FALSE(QuietAudio::outputIsSpeakers(none, 1));
}

TEST(QuietAudioTest, SilenceThenRestore)
{
    struct Case
    {
        const char* what;
        Controls controls;
        std::optional<OutputState> silenced;
        bool mutedAfter;
        float volumeAfter;
    };
    Controls unmuted;
    Controls muted;
    muted.muted = true;
    Controls mutedUnreadable;
    mutedUnreadable.failMuteRead = true;
    Controls muteFails;
    muteFails.failMuteSet = true;
    Controls noMute;
    noMute.hasMute = false;
    noMute.volume = 0.5f;
    Controls fixedMute = noMute;
    fixedMute.hasMute = true;
    fixedMute.muteSettable = false;
    Controls silentVolume = noMute;
    silentVolume.volume = 0.0f;
    Controls volumeFails = noMute;
    volumeFails.failVolumeSet = true;
    Controls nothing = noMute;
    nothing.hasVolume = false;
    const Case cases[] = {
        { "mutable", unmuted, OutputState::unmuted(), true, 1.0f },
        { "already muted", muted, std::nullopt, true, 1.0f },
        { "mute unreadable", mutedUnreadable, std::nullopt, false, 1.0f },
        { "mute fails", muteFails, std::nullopt, false, 1.0f },
        { "volume only", noMute, OutputState::volume(0.5f), false, 0.0f },
        { "mute not settable", fixedMute, OutputState::volume(0.5f), false, 0.0f },
        { "volume already zero", silentVolume, std::nullopt, false, 0.0f },
        { "volume set fails", volumeFails, std::nullopt, false, 0.5f },
        { "neither", nothing, std::nullopt, false, 0.5f },
    };
    for (const auto& c : cases) {
        FakeAudioOutputs outputs;
        outputs.addDevice(output(1, "sink", AudioTransport::builtIn), c.controls);
        const auto state = QuietAudio::silenceOutput(outputs, 1);
        EXPECT_EQ(state, c.silenced) << c.what;
        EXPECT_EQ(outputs.controls(1).muted, c.mutedAfter) << c.what;
        EXPECT_EQ(outputs.controls(1).volume, c.volumeAfter) << c.what;
        if (state) {
            QuietAudio::restoreOutput(outputs, 1, *state);
            EXPECT_EQ(outputs.controls(1).muted, c.controls.muted) << c.what;
            EXPECT_EQ(outputs.controls(1).volume, c.controls.volume) << c.what;
        }
    }
}

TEST(QuietAudioTest, RestoreLeavesWhatTheUserChanged)
{
    FakeAudioOutputs outputs;
    Controls volumeOnly;
    volumeOnly.hasMute = false;
    volumeOnly.volume = 0.3f;
    outputs.addDevice(output(1, "a", AudioTransport::usb), volumeOnly);
    QuietAudio::restoreOutput(outputs, 1, OutputState::volume(0.5f));
    EXPECT_EQ(outputs.controls(1).volume, 0.3f);

    Controls unmutedByUser;
    outputs.addDevice(output(2, "b", AudioTransport::usb), unmutedByUser);
    QuietAudio::restoreOutput(outputs, 2, OutputState::unmuted());
    EXPECT_FALSE(outputs.controls(2).muted);
    EXPECT_EQ(outputs.muteSets(), 0);
    EXPECT_EQ(outputs.volumeSets(), 0);
}

TEST(QuietAudioTest, DevicesByUIDAndDefault)
{
    FakeAudioOutputs outputs;
    outputs.addDevice(AudioOutputs::Device { 3, "No uid", std::nullopt, AudioTransport::usb, {} });
    outputs.addDevice(output(4, "sink.a", AudioTransport::usb));
    outputs.addDevice(output(5, "sink.a", AudioTransport::usb));
    EXPECT_EQ(QuietAudio::device(outputs, "sink.a"), 4u);
    EXPECT_EQ(QuietAudio::device(outputs, "SINK.A"), std::nullopt);
    EXPECT_EQ(QuietAudio::uid(outputs, 5), "sink.a");
    EXPECT_EQ(QuietAudio::uid(outputs, 3), std::nullopt);
    EXPECT_EQ(QuietAudio::defaultOutput(outputs), std::nullopt);
    outputs.setDefault(0);
    EXPECT_EQ(QuietAudio::defaultOutput(outputs), std::nullopt);
    outputs.setDefault(4);
    EXPECT_EQ(QuietAudio::defaultOutput(outputs), 4u);
}

TEST(QuietAudioTest, OutputStateJson)
{
    const auto encode = [](const OutputState& state) {
        return QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact);
    };
    EXPECT_EQ(encode(OutputState::volume(0.5f)), R"({"volume":{"_0":0.5}})");
    EXPECT_EQ(encode(OutputState::unmuted()), R"({"unmuted":{}})");

    const auto decode = [](const char* text) {
        return OutputState::fromJson(QJsonDocument::fromJson(text).object());
    };
    EXPECT_EQ(decode(R"({"volume":{"_0":0.25}})"), OutputState::volume(0.25f));
    EXPECT_EQ(decode(R"({"unmuted":{}})"), OutputState::unmuted());
    for (const char* bad : { R"({"volume":{"_0":0.5},"unmuted":{}})", "{}" }) {
        const auto result = decode(bad);
        ASSERT_FALSE(result.has_value()) << bad;
        EXPECT_EQ(result.error(), "Invalid number of keys found, expected one.");
    }
    for (const char* bad :
        { R"({"volume":{}})", R"({"volume":{"_0":"x"}})", R"({"loud":{}})", R"({"unmuted":1})" })
        EXPECT_FALSE(decode(bad).has_value()) << bad;
    EXPECT_NE(OutputState::volume(0.5f), OutputState::volume(0.25f));
}

} // namespace
} // namespace lumavert
