#include "app/dictation/FocusedContext.h"

#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

TEST(FocusedContextTest, describesTheFrontmostApplicationAndTheWritingSettings)
{
    struct Case
    {
        const char* name;
        std::optional<Workspace::RunningApplication> front;
        bool terminal;
    };
    const Case cases[] = {
        { "an editor", Workspace::RunningApplication { 41, "org.gnome.TextEditor", "Text Editor" },
            false },
        { "a terminal", Workspace::RunningApplication { 42, "org.gnome.Terminal", "Terminal" },
            true },
        { "no window active", std::nullopt, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshDefaults();
        SettingsStore().write(QStringLiteral("exact"), QStringLiteral("writingMode"));
        auto workspace = std::make_shared<FakeWorkspace>();
        if (c.front) {
            workspace->add(*c.front);
            workspace->setFrontmost(c.front->processIdentifier);
        }
        FocusedContext source(std::make_shared<FakeAccessibility>(), workspace, 7);
        const DictationContext context = source.context();
        EXPECT_EQ(context.targetAppBundleID, c.front ? c.front->bundleIdentifier : QString());
        EXPECT_EQ(context.targetAppName, c.front ? c.front->localizedName : QString());
        EXPECT_EQ(
            context.targetPID, c.front ? std::optional(c.front->processIdentifier) : std::nullopt);
        EXPECT_EQ(context.terminal, c.terminal);
        EXPECT_EQ(context.writingMode, WritingMode::exact);
        EXPECT_TRUE(context.category.has_value());
        // The style is chosen only when the clean-up pass is on.
        EXPECT_FALSE(context.style.has_value());
    }
}

} // namespace
} // namespace lumavert
