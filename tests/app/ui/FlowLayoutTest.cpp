#include "app/ui/FlowLayout.h"
#include "app/ui/UiModule.h"
#include "tests/app/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace lumavert {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// Each row as the children's indices.
std::vector<std::vector<int>> indices(const std::vector<FlowLine>& lines)
{
    std::vector<std::vector<int>> out;
    for (const auto& line : lines) {
        std::vector<int> row;
        for (const auto& item : line.items)
            row.push_back(item.index);
        out.push_back(row);
    }
    return out;
}

TEST(FlowLayoutTest, RowsAndSizes)
{
    struct Case
    {
        const char* name;
        std::vector<QSizeF> ideal;
        std::optional<double> width;
        double spacing;
        std::vector<std::vector<int>> rows;
        QSizeF size;
    };
    const std::vector<QSizeF> twoChips { { 50, 30 }, { 50, 30 } };
    const Case cases[] = {
        { "noChildren", {}, 200, 8, {}, { 200, 0 } },
        { "noChildrenNoWidth", {}, std::nullopt, 8, {}, { 0, 0 } },
        { "unspecifiedWidth", { { 50, 30 }, { 70, 34 }, { 20, 10 } }, std::nullopt, 8,
            { { 0, 1, 2 } }, { 156, 34 } },
        { "infiniteWidth", twoChips, inf, 8, { { 0, 1 } }, { inf, 30 } },
        { "zeroWidthWithSpacing", twoChips, 0, 8, { { 0 }, { 1 } }, { 0, 64 } },
        { "zeroWidthNoSpacing", twoChips, 0, 0, { { 0, 1 } }, { 0, 30 } },
        { "fitsExactly", twoChips, 108, 8, { { 0, 1 } }, { 108, 30 } },
        { "oneShort", twoChips, 107, 8, { { 0 }, { 1 } }, { 107, 64 } },
        { "wideChildOwnRow", { { 20, 30 }, { 500, 40 }, { 20, 30 } }, 100, 8,
            { { 0 }, { 1 }, { 2 } }, { 100, 30 + 4 + 40 + 4 + 30 } },
        { "givenWidthWins", { { 10, 10 } }, 300, 8, { { 0 } }, { 300, 10 } },
    };
    for (const auto& c : cases) {
        const auto lines = flowRows(c.ideal, c.width.value_or(inf), c.spacing);
        EXPECT_EQ(indices(lines), c.rows) << c.name;
        // Line spacing 4 throughout.
        const QSizeF size = flowSize(c.ideal, c.width, c.spacing, 4);
        // QSizeF's own comparison is fuzzy and never holds for an infinite width.
        EXPECT_EQ(size.width(), c.size.width()) << c.name;
        EXPECT_EQ(size.height(), c.size.height()) << c.name;
    }
}

TEST(FlowLayoutTest, AWideChildIsCutToTheWidthAndKeepsItsHeight)
{
    const auto lines = flowRows({ { 20, 30 }, { 500, 40 } }, 100, 8);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].items[0].size, QSizeF(100, 40));
    EXPECT_EQ(lines[1].height, 40);
}

TEST(FlowLayoutTest, ChildrenShareTheirRowsCentreLine)
{
    QmlHarness h = makeHarness();
    QQuickItem* root
        = h.load("import QtQuick\nimport Lumavert.Ui\n"
                 "FlowLayout { objectName: 'flow'; width: 120; spacing: 8;"
                 " lineSpacing: 6\n"
                 " Rectangle { objectName: 'a'; implicitWidth: 50; implicitHeight: 20 }\n"
                 " Rectangle { objectName: 'b'; implicitWidth: 50; implicitHeight: 34 }\n"
                 " Repeater { model: 1; Rectangle { objectName: 'c';"
                 " implicitWidth: 300; implicitHeight: 10 } }\n"
                 " Rectangle { visible: false; implicitWidth: 10; implicitHeight: 10 }\n"
                 "}\n");
    ASSERT_TRUE(root);
    h.settle();
    QQuickItem* a = h.find("a");
    QQuickItem* b = h.find("b");
    QQuickItem* c = h.find("c");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->position(), QPointF(0, 7));
    EXPECT_EQ(b->position(), QPointF(58, 0));
    EXPECT_EQ(c->position(), QPointF(0, 40));
    EXPECT_EQ(c->size(), QSizeF(120, 10));
    EXPECT_EQ(root->implicitHeight(), 50);
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

} // namespace
} // namespace lumavert
