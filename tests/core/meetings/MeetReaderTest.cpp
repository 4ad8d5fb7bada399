#include "core/meetings/MeetReader.h"
#include "tests/core/meetings/CallTreeBuilder.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace test;
using Role = Accessibility::Role;
using Caption = MeetReader::Caption;

const CallMarkers::Meet& markers()
{
    return CallMarkers::builtIn().meet;
}

CallTreeSnapshot tile(const QString& name, QStringList extra = {})
{
    return group(QStringList { "oZRSLe" } + extra,
        { group({ "XEazBc" }, { staticText(name) }), group({}, { staticText("more_vert") }) });
}

TEST(MeetReaderTest, TilesByClassOnePerName)
{
    const auto root = group({},
        { tile("Dana (You)"), tile("Bo", { "kssMZb" }),
            group({ "oZRSLe" }, { group({ "FTMc0c" }), tile("Bo") }),
            group({ "oZRSLe" }, { group({ "XEazBc" }), staticText("+3 more"), staticText("Cy") }),
            group({ "oZRSLe" }, { staticText("42") }) });
    const std::vector<CallTile> expected { { "Dana", false, false, true },
        { "Bo", true, false, false }, { "Cy", false, false, false } };
    // The muted outer tile names Bo too: the first Bo keeps its own flags.
    EXPECT_EQ(MeetReader::tiles(root, markers()), expected);
}

TEST(MeetReaderTest, WithoutTileClassesNameLabelsAreGrouped)
{
    const auto one
        = group({}, { group({ "kssMZb" }), group({ "XEazBc" }, { staticText("Dana") }) });
    EXPECT_EQ(MeetReader::tiles(one, markers()),
        (std::vector<CallTile> { { "Dana", true, false, false } }));

    auto person = [](const QString& name, QStringList flags) {
        return group({}, { group(flags), group({ "XEazBc" }, { staticText(name) }) });
    };
    const auto list = element(Role::list, {},
        { person("Ann", { "kssMZb" }), person("Bo", { "FTMc0c" }), person("Cy", {}) });
    EXPECT_EQ(MeetReader::tiles(list, markers()),
        (std::vector<CallTile> { { "Ann", true, false, false }, { "Bo", false, true, false },
            { "Cy", false, false, false } }));
}

CallTreeSnapshot block(const QString& speaker, const QString& text)
{
    return group({ "nMcdL" },
        { group({ "NWpY1d" }, { staticText(speaker) }),
            group({ "ygicle" }, { staticText(text) }) });
}

TEST(MeetReaderTest, CaptionsFromTheRegion)
{
    const auto page = group({},
        { labelled(Role::group, "Subtitles settings"),
            labelled(
                Role::group, "Captions", { block("Ann", "hello"), block("Bo (You)", "hi") }) });
    // The first labelled group with a region word wins, here the settings.
    EXPECT_TRUE(MeetReader::captions(page, markers()).empty());

    const auto region = labelled(Role::landmark, "Captions",
        { block("Ann", "  hello \n   there "), block("Bo (You)", "hi") });
    EXPECT_EQ(MeetReader::captions(region, markers()),
        (std::vector<Caption> { { "Ann", "hello there", false }, { "Bo", "hi", true } }));
}

TEST(MeetReaderTest, BlocksWithoutARegionOrWithoutAClass)
{
    QList<CallTreeSnapshot> blocks;
    for (int i = 0; i < 10; ++i)
        blocks.append(block("Ann", QString::number(i)));
    const auto unlabelled = group({}, blocks);
    const auto found = MeetReader::captions(unlabelled, markers());
    ASSERT_EQ(found.size(), 8u);
    EXPECT_EQ(found.front().text, "2");

    QList<CallTreeSnapshot> plain;
    for (int i = 0; i < 10; ++i)
        plain.append(
            group({}, { staticText("Dana"), staticText(QString::number(i)), staticText("Dana") }));
    const auto region = labelled(Role::group, "Captions", plain);
    const auto read = MeetReader::captions(region, markers());
    ASSERT_EQ(read.size(), 8u);
    EXPECT_EQ(read.front(), (Caption { "Dana", "2", false }));
}

TEST(MeetReaderTest, CaptionTextKeepsTheLast120Texts)
{
    auto texts = [](int from, int count) {
        QList<CallTreeSnapshot> nodes;
        for (int i = from; i < from + count; ++i)
            nodes.append(staticText(QString::number(i)));
        return group({ "ygicle" }, nodes);
    };
    auto expected = [](int from, int to) {
        QStringList words;
        for (int i = from; i < to; ++i)
            words.append(QString::number(i));
        return words.join(' ');
    };
    const auto two = group({ "nMcdL" },
        { group({ "NWpY1d" }, { staticText("Ann") }), texts(0, 100), texts(100, 100) });
    EXPECT_EQ(MeetReader::caption(two, markers())->text, expected(80, 200));
    const auto one
        = group({ "nMcdL" }, { group({ "NWpY1d" }, { staticText("Ann") }), texts(0, 130) });
    EXPECT_EQ(MeetReader::caption(one, markers())->text, expected(10, 130));
}

TEST(MeetReaderTest, CaptionsButtonAndUnavailableNotice)
{
    const auto off = element(Role::button, {}, { staticText("closed_caption_off") });
    const auto on = element(Role::button, {}, { staticText("closed_caption") });
    const auto page = group({}, { on, off, staticText("Captions are temporarily UNAVAILABLE") });
    EXPECT_EQ(MeetReader::captionsButton(page, markers()), off);
    EXPECT_FALSE(MeetReader::captionsButton(group({}, { on }), markers()));

    CallMarkers::Meet absent = markers();
    absent.captionsUnavailable.reset();
    EXPECT_TRUE(MeetReader::captionsUnavailable(page, absent));
    CallMarkers::Meet none = markers();
    none.captionsUnavailable = QStringList {};
    EXPECT_FALSE(MeetReader::captionsUnavailable(page, none));
    EXPECT_FALSE(MeetReader::captionsUnavailable(group({}, { on }), absent));
}

TEST(MeetReaderTest, StoredCallWindow)
{
    const auto window = fixture("meet-captions-on.json");
    ASSERT_FALSE(window.children().isEmpty());
    EXPECT_EQ(MeetReader::tiles(window, markers()),
        (std::vector<CallTile> {
            { "Dana Scully", true, false, false }, { "Fox Mulder", false, true, true } }));
    EXPECT_EQ(MeetReader::captions(window, markers()),
        (std::vector<Caption> { { "Dana Scully", "The samples are back from the lab.", false },
            { "Fox Mulder", "So what did they find?", true } }));
    EXPECT_FALSE(MeetReader::captionsButton(window, markers()));
}

} // namespace
} // namespace lumavert
