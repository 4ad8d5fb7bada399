#include "core/agent/PointerNode.h"

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

using Role = Accessibility::Role;

PointerNode node(Role role, double width = 100, int textLength = 10)
{
    return PointerNode { role, width, textLength };
}

} // namespace

TEST(PointerBlock, ChoosesTheMeantBlock)
{
    struct Case
    {
        const char* name;
        std::vector<PointerNode> chain;
        int expected;
    };
    const Case cases[] = {
        { "empty", {}, 0 },
        { "single", { node(Role::staticText) }, 0 },
        { "static text in a web area", { node(Role::staticText), node(Role::webArea) }, 0 },
        { "static text in a window",
            { node(Role::staticText), node(Role::window), node(Role::group) }, 0 },
        { "static text in a scroll area", { node(Role::staticText), node(Role::scrollArea) }, 0 },
        { "static text in a landmark",
            { node(Role::staticText), node(Role::landmark, 100, 10), node(Role::group, 800) }, 0 },
        { "narrow group climbs",
            { node(Role::staticText), node(Role::group, 300), node(Role::group, 800),
                node(Role::webArea) },
            2 },
        { "wide group stops",
            { node(Role::staticText), node(Role::group, 700), node(Role::group, 800) }, 1 },
        { "cell in a row", { node(Role::cell, 900), node(Role::row, 100), node(Role::table) }, 1 },
        { "cell alone", { node(Role::cell, 10), node(Role::group, 1000) }, 0 },
        { "list item", { node(Role::staticText), node(Role::listItem, 10), node(Role::group, 800) },
            1 },
        { "parent in a landmark",
            { node(Role::staticText), node(Role::group, 100), node(Role::landmark, 800, 10) }, 1 },
        { "article replaces the block",
            { node(Role::staticText), node(Role::group, 700), node(Role::article, 800, 1500) }, 2 },
        { "article two levels up",
            { node(Role::staticText), node(Role::group, 700), node(Role::group, 800),
                node(Role::article, 800, 1500) },
            3 },
        { "long article stays out, and none further up is looked at",
            { node(Role::staticText), node(Role::group, 700), node(Role::article, 800, 1501),
                node(Role::article, 800, 10) },
            1 },
        { "too long block falls back towards the pointer",
            { node(Role::staticText, 10, 50), node(Role::group, 300, 1200),
                node(Role::group, 400, 2001), node(Role::group, 800, 3000) },
            1 },
        { "nothing short enough",
            { node(Role::staticText, 10, 5000), node(Role::group, 300, 2001),
                node(Role::group, 800, 3000) },
            0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointerBlock::choose(c.chain), c.expected) << c.name;
}

TEST(PointerIntent, FramesUnderThePointer)
{
    const QRectF frame(100, 100, 100, 20);
    EXPECT_FALSE(PointerIntent::covers(std::nullopt, QPointF(150, 110)));
    EXPECT_FALSE(PointerIntent::covers(QRectF(100, 100, 2, 20), QPointF(101, 110)));
    EXPECT_FALSE(PointerIntent::covers(QRectF(100, 100, 20, 2), QPointF(101, 101)));
    EXPECT_TRUE(PointerIntent::covers(frame, QPointF(98.5, 110)));
    EXPECT_TRUE(PointerIntent::covers(frame, QPointF(98, 98)));
    EXPECT_FALSE(PointerIntent::covers(frame, QPointF(202, 110)));
    EXPECT_FALSE(PointerIntent::covers(frame, QPointF(150, 122)));
    EXPECT_TRUE(PointerIntent::covers(frame, QPointF(201.9, 121.9)));
}

TEST(PointerIntent, SelectionWinsOverThePointer)
{
    const std::optional<QString> pointed = QString("under the pointer");
    EXPECT_EQ(PointerIntent::pointedText(pointed, std::nullopt, true), pointed);
    EXPECT_EQ(PointerIntent::pointedText(pointed, QString(" \n\t"), true), pointed);
    EXPECT_EQ(PointerIntent::pointedText(pointed, QString("x"), true), std::nullopt);
    EXPECT_EQ(PointerIntent::pointedText(pointed, std::nullopt, false), std::nullopt);
    EXPECT_EQ(PointerIntent::pointedText(std::nullopt, std::nullopt, true), std::nullopt);
}
