#include "core/meetings/TeamsReader.h"
#include "tests/core/meetings/CallTreeBuilder.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace test;
using Role = Accessibility::Role;
using Caption = MeetReader::Caption;

const CallMarkers::Teams& markers()
{
    return CallMarkers::builtIn().teams;
}

CallTreeSnapshot menuItem(const QString& label, QStringList classes = {})
{
    auto node = labelled(Role::menuItem, label);
    node.m_classes = std::move(classes);
    return node;
}

CallTreeSnapshot selfImage(const QString& label, QStringList classes = {})
{
    auto node = labelled(Role::image, label);
    node.m_classes = std::move(classes);
    return node;
}

TEST(TeamsReaderTest, TilesFromMenuItemsAndTheSelfImage)
{
    struct Case
    {
        const char* name;
        QList<CallTreeSnapshot> nodes;
        std::vector<CallTile> expected;
    };
    auto withId = menuItem("Ann, Context menu");
    withId.m_identifier = QStringLiteral("roster-ann");
    auto background = labelled(Role::menuItem, "Bo, Muted", { group({ "bkg_17" }) });
    const Case cases[] = {
        { "a muted menu item", { menuItem("Dana, muted, Context menu") },
            { { "Dana", false, true, false } } },
        { "met as an item, then as the self image",
            { menuItem("Dana, Context menu", { "vdi-frame-occlusion" }),
                selfImage("Myself video, Dana, Muted") },
            { { "Dana", true, true, true } } },
        { "an item with an identifier", { withId }, {} },
        { "a tile found by its background", { background }, { { "Bo", false, true, false } } },
        { "one part never mutes, and keeps what was read",
            { menuItem("Dana, Muted, Context menu"),
                labelled(Role::menuItem, "Dana", { group({ "bkg_1" }) }) },
            { { "Dana", false, true, false } } },
        { "a self image of one part", { selfImage("Myself video") }, {} },
        { "a muted word inside a longer part", { menuItem("Dana, muted by host, Context menu") },
            { { "Dana", false, false, false } } },
        { "not a tile", { menuItem("Settings, Muted") }, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TeamsReader::tiles(group({}, c.nodes), markers()), c.expected) << c.name;
}

TEST(TeamsReaderTest, CaptionsFromTheLabelledRegion)
{
    auto line = [](QStringList texts) {
        QList<CallTreeSnapshot> nodes;
        for (const auto& text : texts)
            nodes.append(staticText(text));
        return group({ "fui-ChatMessageCompact__body" }, nodes);
    };
    auto page = [&](const QString& label) {
        return group({},
            { labelled(Role::group, label,
                { line({ "Dana", "hello", "there" }), line({ "Lee" }),
                    line({ "Lee (You)", " hi " }) }) });
    };
    EXPECT_EQ(TeamsReader::captions(page("Live Captions"), markers()),
        (std::vector<Caption> { { "Dana", "hello there", false }, { "Lee", "hi", true } }));
    EXPECT_TRUE(TeamsReader::captions(page("Live Captions settings"), markers()).empty());
}

} // namespace
} // namespace lumavert
