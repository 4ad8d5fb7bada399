#include "app/context/CapturedSelection.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

struct AnchorCase
{
    const char* name;
    QRectF rect;
    bool kept;
};

// Two screens side by side: 1920 by 1080, then 1280 by 1024 to its right.
const QList<QRectF> screens { QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1280, 1024) };

const AnchorCase anchorCases[] = {
    { "a word on the first screen", QRectF(100, 200, 80, 16), true },
    { "the top left corner, no flip needed", QRectF(0, 0, 50, 20), true },
    { "a caret line of no width", QRectF(300, 300, 0, 18), true },
    { "a rule of no height", QRectF(300, 300, 120, 0), true },
    { "on the second screen", QRectF(2500, 900, 40, 20), true },
    { "no width and no height", QRectF(300, 300, 0, 0), false },
    { "10000 wide", QRectF(0, 0, 10000, 20), false },
    { "10000 tall", QRectF(0, 0, 20, 10000), false },
    { "just under 10000 wide", QRectF(0, 0, 9999, 20), true },
    { "below every screen", QRectF(2500, 1030, 40, 20), false },
    { "left of every screen", QRectF(-200, 100, 150, 20), false },
    { "touching the right edge from outside", QRectF(3200, 100, 40, 20), false },
};

TEST(CapturedSelectionTest, anAnchorIsKeptOnlyWhenItHasASizeAndMeetsAScreen)
{
    for (const AnchorCase& c : anchorCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CapturedSelection::anchorRect(c.rect, screens),
            c.kept ? std::optional(c.rect) : std::nullopt);
    }
    EXPECT_FALSE(CapturedSelection::anchorRect(QRectF(0, 0, 10, 10), {}));
}

TEST(CapturedSelectionTest, thePointerTargetIsEditableExactlyWhenItHasARange)
{
    PointerTarget target;
    target.text = QStringLiteral("Second one is here.");
    target.element = { QStringLiteral(":1.42"), QStringLiteral("/org/a11y/atspi/accessible/7") };
    target.pid = 4242;
    target.bundleID = QStringLiteral("org.gnome.TextEditor");
    target.appName = QStringLiteral("Text Editor");
    target.anchor = QRectF(100, 140, 190, 20);
    target.isInFocusedWindow = true;

    const CapturedSelection readOnly = CapturedSelection::pointer(target);
    EXPECT_EQ(readOnly.text, target.text);
    EXPECT_EQ(readOnly.appPID, 4242);
    EXPECT_EQ(readOnly.bundleID, target.bundleID);
    EXPECT_EQ(readOnly.appName, target.appName);
    EXPECT_EQ(readOnly.element, target.element);
    EXPECT_EQ(readOnly.anchor, target.anchor);
    EXPECT_FALSE(readOnly.range);
    EXPECT_FALSE(readOnly.editable);
    EXPECT_TRUE(readOnly.fromPointer);
    EXPECT_FALSE(readOnly.fromLens);
    EXPECT_FALSE(readOnly.copied);

    target.range = Accessibility::Range { 23, 19 };
    const CapturedSelection editable = CapturedSelection::pointer(target);
    EXPECT_EQ(editable.range, target.range);
    EXPECT_TRUE(editable.editable);
    EXPECT_TRUE(editable.fromPointer);
}

} // namespace
} // namespace lumavert
