#include "core/input/MicChoice.h"
#include "core/input/DigitalSilence.h"
#include "platform/AudioDevices.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

const MicDevice builtIn { 1, "BuiltInMic", "MacBook Microphone", MicTransport::builtIn };
const MicDevice usb { 2, "USB-1", "Yeti", MicTransport::usb };
const MicDevice usb2 { 3, "USB-2", "Rode", MicTransport::usb };
const MicDevice headset { 4, "BT-1", "AirPods", MicTransport::bluetooth };
const MicDevice loopback { 5, "VIRT-1", "Loopback", MicTransport::virtualDevice };
const MicDevice phone { 6, "CC-1", "iPhone", MicTransport::continuity };

struct PreferredCase
{
    const char* name;
    std::vector<MicDevice> devices;
    std::optional<quint32> current;
    MicMode mode;
    QStringList ranking;
    bool lidClosed;
    QSet<QString> silent;
    std::optional<quint32> expected;
};

class MicChoicePreferred : public ::testing::TestWithParam<PreferredCase>
{
};

TEST_P(MicChoicePreferred, ChoosesTheExpectedDevice)
{
    const PreferredCase& c = GetParam();
    const auto chosen
        = MicChoice::preferred(c.devices, c.current, c.mode, c.ranking, c.lidClosed, c.silent);
    if (c.expected) {
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(chosen->id, *c.expected);
    } else {
        EXPECT_FALSE(chosen.has_value()) << "chose " << chosen->id;
    }
}

const MicMode automatic = MicMode::automatic();

INSTANTIATE_TEST_SUITE_P(Cases, MicChoicePreferred,
    ::testing::Values(PreferredCase { "fixedPresentUsbWhileBuiltInCurrent", { builtIn, usb }, 1,
                          MicMode::fixed("USB-1", "Yeti"), {}, false, {}, 2 },
        PreferredCase { "fixedMatchesByUidNotName", { builtIn, usb }, 1,
            MicMode::fixed("USB-1", "Another name"), {}, false, {}, 2 },
        PreferredCase { "fixedBuiltInWithLidClosedFallsToAutomatic", { builtIn, headset, usb },
            std::nullopt, MicMode::fixed("BuiltInMic", "MacBook Microphone"), {}, true, {}, 2 },
        PreferredCase { "fixedAlreadyCurrent", { builtIn, usb }, 2, MicMode::fixed("USB-1", "Yeti"),
            {}, false, {}, std::nullopt },
        PreferredCase { "fixedAbsentUsesRanking", { builtIn, usb, headset }, 1,
            MicMode::fixed("GONE", "Old mic"), { "BT-1" }, false, {}, 4 },
        PreferredCase { "fixedSilentSkipped", { builtIn, usb }, 1, MicMode::fixed("USB-1", "Yeti"),
            {}, false, { "USB-1" }, std::nullopt },
        PreferredCase { "attachingDoesNotMoveAwayFromUsableCurrent", { builtIn, usb }, 1, automatic,
            {}, false, {}, std::nullopt },
        PreferredCase { "lidClosedMovesOffBuiltInToUsb", { builtIn, headset, usb }, 1, automatic,
            {}, true, {}, 2 },
        PreferredCase { "noCurrentSkipsVirtualForHeadset", { loopback, headset }, std::nullopt,
            automatic, {}, false, {}, 4 },
        PreferredCase { "rankingMayNameVirtual", { builtIn, loopback }, 1, automatic, { "VIRT-1" },
            false, {}, 5 },
        PreferredCase { "rankingSkipsAbsentIdentifiers", { builtIn, usb, headset }, 1, automatic,
            { "GONE", "BT-1", "USB-1" }, false, {}, 4 },
        PreferredCase { "rankingSkipsSilent", { builtIn, usb, headset }, 1, automatic,
            { "BT-1", "USB-1" }, false, { "BT-1" }, 2 },
        PreferredCase { "rankingFirstIsCurrent", { builtIn, usb }, 2, automatic, { "USB-1" }, false,
            {}, std::nullopt },
        PreferredCase { "allAvoided", { builtIn, usb }, std::nullopt, automatic, {}, false,
            { "BuiltInMic", "USB-1" }, std::nullopt },
        PreferredCase {
            "twoUsbTakesEarlier", { usb2, usb }, std::nullopt, automatic, {}, false, {}, 3 },
        PreferredCase { "currentNotListedPicksBestTransport", { headset, builtIn, phone }, 99,
            automatic, {}, false, {}, 1 },
        PreferredCase { "silentCurrentIsRescued", { builtIn, usb, headset }, 2, automatic, {},
            false, { "USB-1" }, 1 },
        PreferredCase { "rescueFindsNothingKeepsCurrent", { builtIn, loopback }, 1, automatic, {},
            true, {}, std::nullopt },
        PreferredCase { "onlyVirtualDevicesAndNoCurrent", { loopback }, std::nullopt, automatic, {},
            false, {}, std::nullopt },
        PreferredCase { "noDevices", {}, std::nullopt, automatic, {}, false, {}, std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MicChoiceRescue, RankingFirstThenTransportAndVirtualOnlyWhenAllowed)
{
    const std::vector<MicDevice> devices { loopback, headset, builtIn, usb };
    EXPECT_EQ(MicChoice::rescue("USB-1", devices, {}, {}, false, false)->id, 1u);
    EXPECT_EQ(MicChoice::rescue("USB-1", devices, { "BT-1" }, {}, false, false)->id, 4u);
    // A ranked virtual device is only a candidate when virtual devices are allowed.
    EXPECT_EQ(MicChoice::rescue("USB-1", devices, { "VIRT-1" }, {}, false, false)->id, 1u);
    EXPECT_EQ(MicChoice::rescue("USB-1", devices, { "VIRT-1" }, {}, false, true)->id, 5u);
    EXPECT_EQ(MicChoice::rescue("USB-1", devices, {}, { "BuiltInMic" }, false, false)->id, 4u);
    EXPECT_EQ(MicChoice::rescue("USB-1", devices, {}, {}, true, false)->id, 4u);
    EXPECT_FALSE(MicChoice::rescue("USB-1", { usb, loopback }, {}, {}, false, false));
}

TEST(MicChoiceRescue, TakesTheBestTransportAndAnyOtherMicrophoneBeforeAVirtualOne)
{
    const MicDevice other { 7, "OTHER-1", "Network Mic", MicTransport::other };
    const MicDevice aggregate { 8, "AGG-1", "Aggregate", MicTransport::autoAggregate };
    // Each pair listed worse first, so the earlier-listed tie-break cannot hide a wrong rank.
    const struct
    {
        MicDevice listedFirst;
        MicDevice listedSecond;
        quint32 expected;
    } cases[] = {
        { builtIn, usb, 2 },
        { headset, builtIn, 1 },
        { phone, headset, 4 },
        { other, phone, 6 },
        { loopback, other, 7 },
        { aggregate, other, 7 },
        // Virtual and aggregate devices rank alike: the earlier one wins.
        { loopback, aggregate, 5 },
        { aggregate, loopback, 8 },
    };
    for (const auto& c : cases) {
        const auto chosen
            = MicChoice::rescue("GONE", { c.listedFirst, c.listedSecond }, {}, {}, false, true);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(chosen->id, c.expected)
            << c.listedFirst.name.toStdString() << " vs " << c.listedSecond.name.toStdString();
    }
}

TEST(MicTransportCoding, DeviceTransportsRawValuesAndJson)
{
    using T = AudioTransport;
    const std::vector<std::pair<AudioTransport, MicTransport>> codes {
        { T::builtIn, MicTransport::builtIn },
        { T::usb, MicTransport::usb },
        { T::pci, MicTransport::usb },
        { T::fireWire, MicTransport::usb },
        { T::thunderbolt, MicTransport::usb },
        { T::bluetooth, MicTransport::bluetooth },
        { T::bluetoothLE, MicTransport::bluetooth },
        { T::aggregate, MicTransport::virtualDevice },
        { T::virtualDevice, MicTransport::virtualDevice },
        { T::phoneWired, MicTransport::continuity },
        { T::phoneWireless, MicTransport::continuity },
        { T::systemAggregate, MicTransport::autoAggregate },
        { T::network, MicTransport::other },
        { T::hdmi, MicTransport::other },
        { T::unknown, MicTransport::other },
    };
    for (const auto& [code, transport] : codes)
        EXPECT_EQ(MicTransports::fromAudioTransport(code), transport) << int(code);

    const QStringList raw { "builtIn", "usb", "bluetooth", "virtual", "continuity", "other",
        "autoAggregate" };
    for (const QString& text : raw) {
        const auto transport = MicTransports::fromRawValue(text);
        ASSERT_TRUE(transport) << text.toStdString();
        EXPECT_EQ(MicTransports::rawValue(*transport), text);
        EXPECT_EQ(MicTransports::fromJson(MicTransports::toJson(*transport)), transport);
    }
    EXPECT_FALSE(MicTransports::fromRawValue("virtualDevice"));
    EXPECT_FALSE(MicTransports::fromRawValue("USB"));
    EXPECT_FALSE(MicTransports::fromJson(QJsonValue(3)));
}

TEST(MicModeJson, RejectsObjectsWithoutExactlyOneKey)
{
    for (const char* text : { R"({"automatic": {}, "fixed": {"uid": "a", "name": "b"}})", "{}" })
        EXPECT_FALSE(MicMode::decode(text)) << text;
    EXPECT_EQ(MicMode::decode(R"({"fixed":{"uid":"a","name":"b"}})"), MicMode::fixed("a", "b"));
    EXPECT_FALSE(MicMode::decode(R"({"fixed":{"uid":"a"}})"));
}

struct SilenceStep
{
    float peak;
    double seconds;
    bool trips;
};

TEST(DigitalSilenceDetector, TripsOnceAfterTheWindowOfExactZeros)
{
    struct Case
    {
        const char* name;
        double window;
        std::vector<SilenceStep> steps;
    };
    const std::vector<Case> cases {
        { "exactWindowTrips", 1.5, { { 0, 0.5, false }, { 0, 0.5, false }, { 0, 0.5, true } } },
        { "nonZeroResets", 1.5,
            { { 0, 1.0, false }, { 0.0001f, 0.1, false }, { 0, 1.0, false }, { 0, 0.5, true } } },
        { "nanResets", 1.5, { { 0, 1.4, false }, { NAN, 0.1, false }, { 0, 1.4, false } } },
        { "trippedStaysQuiet", 1.5, { { 0, 2.0, true }, { 0, 2.0, false }, { 1, 0.1, false } } },
        { "bluetoothWaitsFiveSeconds", DigitalSilence::windowFor(MicTransport::bluetooth),
            { { 0, 1.5, false }, { 0, 3.0, false }, { 0, 0.5, true } } },
    };
    for (const Case& c : cases) {
        DigitalSilence detector(c.window);
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(detector.ingest(c.steps[i].peak, c.steps[i].seconds), c.steps[i].trips)
                << c.name << " step " << i;
    }
    EXPECT_EQ(DigitalSilence::windowFor(MicTransport::usb), 1.5);
    EXPECT_EQ(DigitalSilence::windowFor(MicTransport::other), 1.5);
}

} // namespace
} // namespace lumavert
