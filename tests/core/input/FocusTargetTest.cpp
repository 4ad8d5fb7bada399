#include "InsertionFixture.h"

#include "core/input/FocusTarget.h"

namespace lumavert::test {
namespace {

using namespace std::chrono_literals;
constexpr qint32 ownPID = 50;

class FocusTargetTest : public InsertionFixture
{
public:
    FocusTarget focus() { return FocusTarget(*accessibility, *workspace, ownPID); }
};

TEST_F(FocusTargetTest, currentPrefersAnEditableFieldOfAnotherApplication)
{
    struct Case
    {
        const char* name;
        std::optional<qint32> frontmost;
        // The key of the focused element: "field" (pid 100), "other" (pid 200), "own", "label",
        // none.
        const char* focused;
        std::optional<qint32> expected;
    };
    FakeAccessibility::Node own;
    own.pid = ownPID;
    own.role = Accessibility::Role::textField;
    accessibility->add(QStringLiteral("own"), own);
    FakeAccessibility::Node label;
    label.pid = otherPID;
    label.role = Accessibility::Role::other;
    label.settable = false;
    accessibility->add(QStringLiteral("label"), label);

    const Case cases[] = {
        { "focus in the frontmost app", targetPID, "field", targetPID },
        { "nothing focused", targetPID, nullptr, targetPID },
        { "nothing focused, nothing in front", std::nullopt, nullptr, std::nullopt },
        { "editable field of a background app", targetPID, "other", otherPID },
        { "editable field, nothing in front", std::nullopt, "other", otherPID },
        { "focus in this process", targetPID, "own", targetPID },
        { "non-editable element elsewhere", targetPID, "label", targetPID },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        workspace->setFrontmost(c.frontmost);
        accessibility->setFocused(c.focused ? std::optional(Accessibility::Element {
                                      QStringLiteral("fake"), QLatin1String(c.focused) })
                                            : std::nullopt);
        const auto answer = focus().current();
        EXPECT_EQ(answer ? std::optional(answer->processIdentifier) : std::nullopt, c.expected);
    }
    for (const auto timeout : accessibility->timeouts())
        EXPECT_EQ(timeout, 250ms);
}

TEST_F(FocusTargetTest, focusedApplicationWithoutARunningApplicationFallsBackToFrontmost)
{
    FakeAccessibility::Node stray;
    stray.pid = 999;
    stray.role = Accessibility::Role::textArea;
    accessibility->setFocused(accessibility->add(QStringLiteral("stray"), stray));
    EXPECT_EQ(focus().current()->processIdentifier, targetPID);
}

TEST_F(FocusTargetTest, stillOnTargetWhileFrontmostOrFocusedThere)
{
    EXPECT_TRUE(focus().isStillOnTarget(targetPID));
    workspace->setFrontmost(otherPID);
    EXPECT_TRUE(focus().isStillOnTarget(targetPID)) << "a panel of the target keeps the focus";
    accessibility->setFocused(otherField);
    EXPECT_FALSE(focus().isStillOnTarget(targetPID));
    accessibility->setFocused(std::nullopt);
    EXPECT_FALSE(focus().isStillOnTarget(targetPID)) << "no focus probe answer";
    workspace->setFrontmost(std::nullopt);
    EXPECT_FALSE(focus().isStillOnTarget(targetPID)) << "nothing in front vouches for nobody";
    accessibility->setFocused(field);
    EXPECT_TRUE(focus().isStillOnTarget(targetPID));
    for (const auto timeout : accessibility->timeouts())
        EXPECT_EQ(timeout, 1000ms);
}

} // namespace
} // namespace lumavert::test
