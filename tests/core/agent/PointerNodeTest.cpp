#include "core/agent/PointerNode.h"

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

PointerNode node(const char* role, double width = 100, int textLength = 10,
    std::optional<QString> subrole = std::nullopt)
{
    return PointerNode { QString::fromUtf8(role), std::move(subrole), width, textLength };
}

const QString article = QStringLiteral("AXDocumentArticle");
const QString landmark = QStringLiteral("AXLandmarkRegion");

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
        { "single", { node("AXStaticText") }, 0 },
        { "static text in a web area", { node("AXStaticText"), node("AXWebArea") }, 0 },
        { "static text in a window", { node("AXStaticText"), node("AXWindow"), node("AXGroup") },
            0 },
        { "static text in a scroll area", { node("AXStaticText"), node("AXScrollArea") }, 0 },
        { "static text in a landmark",
            { node("AXStaticText"), node("AXGroup", 100, 10, landmark), node("AXGroup", 800) }, 0 },
        { "narrow group climbs",
            { node("AXStaticText"), node("AXGroup", 300), node("AXGroup", 800), node("AXWebArea") },
            2 },
        { "wide group stops", { node("AXStaticText"), node("AXGroup", 700), node("AXGroup", 800) },
            1 },
        { "cell in a row", { node("AXCell", 900), node("AXRow", 100), node("AXTable") }, 1 },
        { "cell alone", { node("AXCell", 10), node("AXGroup", 1000) }, 0 },
        { "list item", { node("AXStaticText"), node("AXListItem", 10), node("AXGroup", 800) }, 1 },
        { "parent in a landmark",
            { node("AXStaticText"), node("AXGroup", 100), node("AXGroup", 800, 10, landmark) }, 1 },
        { "article replaces the block",
            { node("AXStaticText"), node("AXGroup", 700), node("AXGroup", 800, 1500, article) },
            2 },
        { "article two levels up",
            { node("AXStaticText"), node("AXGroup", 700), node("AXGroup", 800),
                node("AXGroup", 800, 1500, article) },
            3 },
        { "long article stays out, and none further up is looked at",
            { node("AXStaticText"), node("AXGroup", 700), node("AXGroup", 800, 1501, article),
                node("AXGroup", 800, 10, article) },
            1 },
        { "too long block falls back towards the pointer",
            { node("AXStaticText", 10, 50), node("AXGroup", 300, 1200), node("AXGroup", 400, 2001),
                node("AXGroup", 800, 3000) },
            1 },
        { "nothing short enough",
            { node("AXStaticText", 10, 5000), node("AXGroup", 300, 2001),
                node("AXGroup", 800, 3000) },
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
