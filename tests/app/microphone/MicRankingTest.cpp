#include "app/microphone/MicRanking.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

MicDevice mic(quint32 id, const char* uid, MicTransport transport)
{
    return MicDevice { id, QString::fromLatin1(uid), QStringLiteral("Mic ") + QLatin1String(uid),
        transport };
}

QStringList rowUids(const std::vector<MicRanking::Row>& rows)
{
    return MicRanking::uids(rows);
}

TEST(MicRankingTest, RankedFirstThenUnrankedByTransportKeepingDeviceOrder)
{
    // Listed A (USB), B (built-in), C (Bluetooth), D (USB), V (virtual); ranked [A].
    const std::vector<MicDevice> devices { mic(1, "A", MicTransport::usb),
        mic(2, "B", MicTransport::builtIn), mic(3, "C", MicTransport::bluetooth),
        mic(4, "D", MicTransport::usb), mic(5, "V", MicTransport::virtualDevice) };
    const auto rows = MicRanking::rows(devices, 2u, { QStringLiteral("A") }, {});
    EXPECT_EQ(rowUids(rows), (QStringList { "A", "D", "B", "C" }));
    EXPECT_TRUE(rows[2].inUse);
    EXPECT_FALSE(rows[0].inUse);

    // A virtual device appears only once ranked.
    const auto ranked = MicRanking::rows(devices, std::nullopt, { "V", "A" }, {});
    EXPECT_EQ(rowUids(ranked), (QStringList { "V", "A", "D", "B", "C" }));
    EXPECT_EQ(ranked[0].transport, MicTransport::virtualDevice);
    EXPECT_FALSE(ranked[1].inUse);
}

TEST(MicRankingTest, UnrankedMicrophonesGoByTransportWithOtherLast)
{
    const std::vector<MicDevice> devices { mic(1, "O", MicTransport::other),
        mic(2, "P", MicTransport::continuity), mic(3, "H", MicTransport::bluetooth),
        mic(4, "B", MicTransport::builtIn), mic(5, "U", MicTransport::usb) };
    EXPECT_EQ(rowUids(MicRanking::rows(devices, std::nullopt, {}, {})),
        (QStringList { "U", "B", "H", "P", "O" }));
}

TEST(MicRankingTest, UnpluggedRankedMicrophonesUseTheirStoredNameOrAPlainOne)
{
    const auto rows = MicRanking::rows({}, std::nullopt, { "GONE", "NAMED" },
        { { QStringLiteral("NAMED"), QStringLiteral("Studio Mic") } });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(
        rows[0], (MicRanking::Row { "GONE", "Microphone", false, false, MicTransport::other }));
    EXPECT_EQ(rows[1].name, QStringLiteral("Studio Mic"));
    EXPECT_EQ(MicRanking::accessibleLabel(2, 3, rows[1]),
        QStringLiteral("2 of 3: Studio Mic, not connected"));
    const MicRanking::Row inUse { "X", "Desk", true, true, MicTransport::usb };
    EXPECT_EQ(MicRanking::accessibleLabel(1, 1, inUse), QStringLiteral("1 of 1: Desk, in use"));
}

TEST(MicRankingTest, MovesChangeTheOrderOrNothing)
{
    const QStringList order { "A", "B", "C" };
    struct Case
    {
        const char* name;
        std::optional<QStringList> result;
        std::optional<QStringList> expected;
    };
    const Case cases[] {
        { "A onto C", MicRanking::movedOnto(order, "A", "C"), QStringList { "B", "C", "A" } },
        { "C onto A", MicRanking::movedOnto(order, "C", "A"), QStringList { "C", "A", "B" } },
        { "onto itself", MicRanking::movedOnto(order, "B", "B"), std::nullopt },
        { "unknown moved", MicRanking::movedOnto(order, "Z", "A"), std::nullopt },
        { "unknown target", MicRanking::movedOnto(order, "A", "Z"), std::nullopt },
        { "C up", MicRanking::movedBy(order, "C", -1), QStringList { "A", "C", "B" } },
        { "A down", MicRanking::movedBy(order, "A", 1), QStringList { "B", "A", "C" } },
        { "first up", MicRanking::movedBy(order, "A", -1), std::nullopt },
        { "last down", MicRanking::movedBy(order, "C", 1), std::nullopt },
        { "unknown by", MicRanking::movedBy(order, "Z", 1), std::nullopt },
        { "empty by", MicRanking::movedBy({}, "A", 1), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
}

TEST(MicRankingTest, StatusLines)
{
    const std::vector<MicDevice> devices { mic(1, "A", MicTransport::usb) };
    EXPECT_EQ(MicRanking::title(QStringLiteral("Desk")), QStringLiteral("Using Desk"));
    EXPECT_EQ(MicRanking::title(std::nullopt), QStringLiteral("No microphone found"));
    struct Case
    {
        MicMode mode;
        QStringList ranking;
        const char* expected;
    };
    const Case cases[] {
        // The stored name, not the device's present one.
        { MicMode::fixed("A", "Old Name"), {},
            "Lumavert always uses Old Name while it's connected." },
        { MicMode::fixed("GONE", "Headset"), {},
            "Headset isn't connected, so Lumavert is using your computer's input for now." },
        { MicMode::automatic(), { "A" }, "Uses the top connected mic in this list." },
        { MicMode::automatic(), {}, "Uses your computer's mic. Skips silent ones." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            MicRanking::explanation(c.mode, devices, c.ranking), QString::fromUtf8(c.expected));
}

TEST(MicRankingTest, SavedNamesTakeEveryRowsPresentName)
{
    const std::vector<MicRanking::Row> rows {
        { "A", "Desk (new)", true, false, MicTransport::usb },
        { "GONE", "Microphone", false, false, MicTransport::other },
    };
    const auto names = MicRanking::namesForSave(
        { { "A", "Desk" }, { "OLD", "Kept for the store to drop" } }, rows);
    EXPECT_EQ(names.value("A"), QStringLiteral("Desk (new)"));
    EXPECT_EQ(names.value("GONE"), QStringLiteral("Microphone"));
    EXPECT_TRUE(names.contains("OLD"));
}

} // namespace
} // namespace lumavert
