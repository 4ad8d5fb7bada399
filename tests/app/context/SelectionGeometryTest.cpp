#include "app/context/SelectionGeometry.h"

#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeTextSelection.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Range = Accessibility::Range;

class SelectionGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Accessibility::install(tree);
        TextSelection::install(selection);
    }
    void TearDown() override
    {
        TextSelection::install(nullptr);
        Accessibility::install(nullptr);
    }

    Accessibility::Element field(const QString& text, int wrap = 0)
    {
        FakeAccessibility::Node node;
        node.pid = 7;
        node.role = Accessibility::Role::textArea;
        node.value = text;
        const auto element = tree->add(QStringLiteral("field"), node);
        selection->setWrapWidth(element, wrap);
        return element;
    }

    std::shared_ptr<FakeAccessibility> tree = std::make_shared<FakeAccessibility>();
    std::shared_ptr<FakeTextSelection> selection = std::make_shared<FakeTextSelection>(tree);
};

TEST_F(SelectionGeometryTest, lineOfAnIndexAndRangeOfALine)
{
    struct Case
    {
        const char* name;
        QString text;
        int wrap;
        int index;
        std::optional<int> line;
    };
    // "👋" is two UTF-16 units; a line break belongs to the line it ends.
    const Case cases[] = {
        { "first line", QStringLiteral("one\ntwo\nthree"), 0, 0, 0 },
        { "line break ends its line", QStringLiteral("one\ntwo\nthree"), 0, 3, 0 },
        { "start of second", QStringLiteral("one\ntwo\nthree"), 0, 4, 1 },
        { "end of text", QStringLiteral("one\ntwo\nthree"), 0, 13, 2 },
        { "past the end", QStringLiteral("one\ntwo\nthree"), 0, 14, std::nullopt },
        { "negative", QStringLiteral("one"), 0, -1, std::nullopt },
        { "after a final break", QStringLiteral("one\n"), 0, 4, 1 },
        { "wrapped", QStringLiteral("abcdefgh"), 3, 7, 2 },
        { "after an emoji", QStringLiteral("👋👋\nhi"), 0, 5, 1 },
        { "empty text", QString(), 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto element = field(c.text, c.wrap);
        EXPECT_EQ(SelectionGeometry::lineForIndex(element, c.index), c.line);
    }
}

TEST_F(SelectionGeometryTest, rangesOfLinesEndAfterTheLastOne)
{
    struct Case
    {
        const char* name;
        QString text;
        int wrap;
        int line;
        std::optional<Range> range;
    };
    const Case cases[] = {
        { "first", QStringLiteral("one\ntwo\nthree"), 0, 0, Range { 0, 4 } },
        { "last", QStringLiteral("one\ntwo\nthree"), 0, 2, Range { 8, 5 } },
        { "past the last", QStringLiteral("one\ntwo\nthree"), 0, 3, std::nullopt },
        { "negative", QStringLiteral("one"), 0, -1, std::nullopt },
        { "empty line after a final break", QStringLiteral("one\n"), 0, 1, Range { 4, 0 } },
        { "wrapped", QStringLiteral("abcdefgh"), 3, 2, Range { 6, 2 } },
        { "emoji counted in UTF-16", QStringLiteral("👋👋\nhi"), 0, 1, Range { 5, 2 } },
        { "empty text", QString(), 0, 0, Range { 0, 0 } },
        { "empty text, second line", QString(), 0, 1, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto element = field(c.text, c.wrap);
        EXPECT_EQ(SelectionGeometry::rangeForLine(element, c.line), c.range);
        EXPECT_EQ(SelectionGeometry::rangeForLine(c.line, element), c.range);
    }
}

TEST_F(SelectionGeometryTest, anElementWithoutTextHasNoLinesOrBounds)
{
    FakeAccessibility::Node button;
    button.pid = 7;
    button.role = Accessibility::Role::button;
    const auto element = tree->add(QStringLiteral("button"), button);
    EXPECT_EQ(SelectionGeometry::lineForIndex(element, 0), std::nullopt);
    EXPECT_EQ(SelectionGeometry::rangeForLine(element, 0), std::nullopt);
    EXPECT_EQ(SelectionGeometry::boundsForRange(element, 0, 1), std::nullopt);

    const auto text = field(QStringLiteral("hello"));
    selection->setBounds(text, QRectF(10, 20, 30, 12));
    EXPECT_EQ(SelectionGeometry::boundsForRange(text, 0, 5), QRectF(10, 20, 30, 12));
    EXPECT_EQ(SelectionGeometry::lineBounds(0, 5, text), QRectF(10, 20, 30, 12));
    EXPECT_EQ(SelectionGeometry::boundsForRange(text, -1, 5), std::nullopt);
}

TEST_F(SelectionGeometryTest, focusedRangeOnlyForTheProcessesFocusedText)
{
    FakeAccessibility::Node button;
    button.pid = 7;
    button.role = Accessibility::Role::button;
    const auto buttonElement = tree->add(QStringLiteral("button"), button);
    tree->setFocused(buttonElement);
    // Not a text element: none, not an empty range.
    EXPECT_EQ(SelectionGeometry::focusedRange(7), std::nullopt);

    const auto text = field(QStringLiteral("hello world"));
    tree->node(text).selection = Range { 6, 5 };
    tree->setFocused(text);
    EXPECT_EQ(SelectionGeometry::focusedRange(7), (SelectionGeometry::Focused { text, 6, 5 }));
    EXPECT_EQ(SelectionGeometry::focusedRange(8), std::nullopt);
    for (const auto timeout : tree->timeouts())
        EXPECT_EQ(timeout, SelectionGeometry::focusTimeout);

    tree->setFocused(std::nullopt);
    EXPECT_EQ(SelectionGeometry::focusedRange(7), std::nullopt);
}

TEST(SelectionGeometryFrames, scaledScreensKeepTheirPositionAndGrowInSize)
{
    struct Case
    {
        QRect geometry;
        qreal ratio;
        QRectF frame;
    };
    const Case cases[] = {
        { QRect(0, 0, 1920, 1080), 1.0, QRectF(0, 0, 1920, 1080) },
        { QRect(1920, 0, 1280, 720), 2.0, QRectF(1920, 0, 2560, 1440) },
        { QRect(-1280, 200, 1280, 1024), 1.5, QRectF(-1280, 200, 1920, 1536) },
        { QRect(0, 0, 800, 600), 0.0, QRectF(0, 0, 800, 600) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionGeometry::deviceFrame(c.geometry, c.ratio), c.frame);
}

} // namespace
} // namespace lumavert
