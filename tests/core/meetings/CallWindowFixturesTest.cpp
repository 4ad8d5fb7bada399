#include "core/meetings/MeetReader.h"
#include "core/meetings/TeamsReader.h"
#include "core/meetings/ZoomReader.h"
#include "tests/core/meetings/CallTreeBuilder.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace test;
using Caption = MeetReader::Caption;

TEST(CallWindowFixturesTest, ZoomMeetingWindow)
{
    const auto window = fixture("zoom-app-meeting.json");
    ASSERT_EQ(window.identifier(), QStringLiteral("zm.meeting.window.main"));
    const auto& markers = CallMarkers::builtIn().zoom;
    ASSERT_TRUE(markers.meetingWindow.contains(*window.identifier()));
    const auto tiles = ZoomReader::tiles(window, markers);
    EXPECT_EQ(tiles,
        (std::vector<CallTile> { { "Fox Mulder", false, true, false },
            { "Dana Scully", true, false, false }, { "Walter Skinner", true, false, false } }));
    EXPECT_EQ(ZoomReader::captions(tiles, window, markers),
        (std::vector<Caption> { { "Walter Skinner", "Agents, my office.", false },
            { "Dana Scully", "On our way.", false } }));
}

TEST(CallWindowFixturesTest, TeamsCall)
{
    const auto window = fixture("teams-call.json");
    const auto& markers = CallMarkers::builtIn().teams;
    EXPECT_EQ(TeamsReader::tiles(window, markers),
        (std::vector<CallTile> {
            { "Dana Scully", true, false, false }, { "Fox Mulder", false, true, true } }));
    EXPECT_EQ(TeamsReader::captions(window, markers),
        (std::vector<Caption> { { "Dana Scully", "I have the autopsy report.", false },
            { "Fox Mulder", "Read it to me.", false } }));
}

// A page whose class names changed is read only with a newer marker set.
TEST(CallWindowFixturesTest, RenamedClassesNeedTheNewerMarkers)
{
    const auto window = fixture("meet-renamed-classes.json");
    EXPECT_TRUE(MeetReader::tiles(window, CallMarkers::builtIn().meet).empty());

    QJsonObject document = CallMarkers::builtIn().toJson();
    document["version"] = 3;
    QJsonObject meet = document["meet"].toObject();
    meet["tile"] = QJsonArray { "Tile2" };
    meet["nameLabel"] = QJsonArray { "Name2" };
    meet["speaking"] = QJsonArray { "Talk2" };
    meet["captionBlock"] = QJsonArray { "Block2" };
    meet["captionName"] = QJsonArray { "Speaker2" };
    meet["captionText"] = QJsonArray { "Words2" };
    document["meet"] = meet;
    const auto newer = CallMarkers::validated(QJsonDocument(document).toJson());
    ASSERT_TRUE(newer);
    EXPECT_EQ(MeetReader::tiles(window, newer->meet),
        (std::vector<CallTile> {
            { "Dana Scully", false, false, false }, { "Fox Mulder", true, false, false } }));
    EXPECT_EQ(MeetReader::captions(window, newer->meet),
        (std::vector<Caption> { { "Fox Mulder", "Trust no one.", false } }));
}

// Every reader keeps its node budget on a large window that holds nothing it knows.
TEST(CallWindowFixturesTest, ReadersKeepTheirBudgets)
{
    QList<CallTreeSnapshot> rows;
    for (int i = 0; i < 4'000; ++i)
        rows.append(group({ "row" },
            { staticText("a"), staticText("b"), group({}, { staticText("c"), staticText("d") }) }));
    const auto page = group({}, rows);
    const auto& markers = CallMarkers::builtIn();
    struct Case
    {
        const char* name;
        std::function<void(const CountingNode&)> read;
        int budget;
    };
    const Case cases[] = {
        { "meet tiles", [&](const CountingNode& r) { MeetReader::tiles(r, markers.meet); },
            4000 + MeetReader::scanBudget },
        { "meet captions", [&](const CountingNode& r) { MeetReader::captions(r, markers.meet); },
            4000 + 4000 },
        { "zoom tiles", [&](const CountingNode& r) { ZoomReader::tiles(r, markers.zoom); }, 2000 },
        { "zoom captions",
            [&](const CountingNode& r) { ZoomReader::captions({}, r, markers.zoom); }, 2000 },
        { "zoom web", [&](const CountingNode& r) { ZoomReader::webTiles(r, markers.zoom); }, 6000 },
        { "teams tiles", [&](const CountingNode& r) { TeamsReader::tiles(r, markers.teams); },
            20000 },
        { "teams captions", [&](const CountingNode& r) { TeamsReader::captions(r, markers.teams); },
            20000 },
    };
    for (const auto& c : cases) {
        auto visited = std::make_shared<int>(0);
        c.read(CountingNode(page, std::make_shared<int>(0), visited));
        EXPECT_LE(*visited, c.budget) << c.name;
        EXPECT_GT(*visited, 0) << c.name;
    }
}

} // namespace
} // namespace lumavert
