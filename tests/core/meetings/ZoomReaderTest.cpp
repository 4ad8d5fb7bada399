#include "core/meetings/ZoomReader.h"
#include "tests/core/meetings/CallTreeBuilder.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace test;
using Role = Accessibility::Role;
using Caption = MeetReader::Caption;

const CallMarkers::Zoom& markers()
{
    return CallMarkers::builtIn().zoom;
}

CallTreeSnapshot tabGroup(const QString& label)
{
    return labelled(Role::tabGroup, label);
}

TEST(ZoomReaderTest, TilesFromTabGroups)
{
    struct Case
    {
        const char* name;
        QList<CallTreeSnapshot> nodes;
        std::vector<CallTile> expected;
    };
    const Case cases[] = {
        { "a front copy, no talking text",
            { tabGroup("Dana"), tabGroup("Lee"), tabGroup("Dana, Audio muted") },
            { { "Lee", false, false, false }, { "Dana", false, true, false } } },
        { "a front copy, Lee named talking",
            { tabGroup("Dana"), tabGroup("Lee"), tabGroup("Dana, Audio muted"),
                staticText("Talking: Lee") },
            { { "Lee", true, false, false }, { "Dana", false, true, false } } },
        { "the only unmuted participant speaks", { tabGroup("Dana, audio muted"), tabGroup("Lee") },
            { { "Dana", false, true, false }, { "Lee", true, false, false } } },
        { "two unmuted, nobody named", { tabGroup("Dana"), tabGroup("Lee") },
            { { "Dana", false, false, false }, { "Lee", false, false, false } } },
        { "a talking text naming nobody",
            { tabGroup("Dana"), tabGroup("Lee"), staticText("Talking: 42") },
            { { "Dana", false, false, false }, { "Lee", false, false, false } } },
        { "an empty label", { tabGroup("") }, {} },
        { "the front name speaks", { tabGroup("Dana"), tabGroup("Dana"), tabGroup("Lee") },
            { { "Dana", true, false, false }, { "Lee", false, false, false } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomReader::tiles(group({}, c.nodes), markers()), c.expected) << c.name;
}

CallTreeSnapshot row(QStringList texts)
{
    QList<CallTreeSnapshot> cells;
    for (const auto& text : texts)
        cells.append(staticText(text));
    return element(Role::row, {}, cells);
}

TEST(ZoomReaderTest, CaptionsFromTheTable)
{
    const std::vector<CallTile> tiles { { "Dana", false, false, false } };
    auto labelledTable = [](const QString& label, QList<CallTreeSnapshot> rows) {
        return labelled(Role::table, label, rows);
    };
    const auto window = group({},
        { labelledTable("Chat", { row({ "Dana", "not a caption" }) }),
            labelledTable("Closed caption subtitles",
                { row({ "Dana", "  hello ", "there" }), row({ "alone" }),
                    row({ "+3 more", "counted" }) }) });
    EXPECT_EQ(ZoomReader::captions(tiles, window, markers()),
        (std::vector<Caption> { { "Dana", "hello  there", false } }));

    // No labelled table: one whose rows all begin with a tile's name.
    const auto unlabelled = group({},
        { labelledTable("Other", { row({ "Lee", "x" }) }),
            labelledTable("List", { row({ "Dana", "hi" }) }) });
    EXPECT_EQ(ZoomReader::captions(tiles, unlabelled, markers()),
        (std::vector<Caption> { { "Dana", "hi", false } }));
    EXPECT_TRUE(ZoomReader::captions({}, unlabelled, markers()).empty());
}

TEST(ZoomReaderTest, WebClient)
{
    const QStringList tile { "speaker-bar-container__video-frame" };
    const QStringList active { "speaker-bar-container__video-frame",
        "speaker-bar-container__video-frame--active" };
    const auto page = group({},
        { group(tile, { staticText("Dana"), staticText("+2 more") }),
            group(active, { staticText("x"), staticText("Dana") }),
            group(active, { staticText("Lee") }),
            group({ "live-transcription-subtitle__box" },
                { group({}, { staticText("hello"), staticText("there ") }), group({}) }) });
    const auto tiles = ZoomReader::webTiles(page, markers());
    EXPECT_EQ(tiles,
        (std::vector<CallTile> { { "Dana", true, false, false }, { "Lee", true, false, false } }));
    // Two speak: the captions have no speaker.
    EXPECT_EQ(ZoomReader::webCaptions(tiles, page, markers()),
        (std::vector<Caption> { { "", "hello there", false } }));
    EXPECT_EQ(ZoomReader::webCaptions({ tiles.front() }, page, markers()),
        (std::vector<Caption> { { "Dana", "hello there", false } }));
}

} // namespace
} // namespace lumavert
