#include "app/dictation/FocusedContext.h"

#include "core/base/PromptV1.h"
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

TEST(FocusedContextTest, aStyleSampleIsReadOnlyFromAChatOrMailThatMayBeRead)
{
    using PromptV1::ToneCategory;
    struct Case
    {
        const char* name;
        bool matchStyle;
        std::optional<ToneCategory> category;
        std::optional<qint32> pid;
        QString bundle;
        bool expectSample;
        bool expectMailRead;
    };
    const Case cases[] = {
        { "a chat", true, ToneCategory::personalChat, 41, "org.gnome.Fractal", true, false },
        { "a work chat", true, ToneCategory::workChat, 41, "com.slack.Slack", true, false },
        { "a mail quotes below the caret", true, ToneCategory::email, 41, "org.gnome.Evolution",
            true, true },
        { "matching switched off", false, ToneCategory::personalChat, 41, "org.gnome.Fractal",
            false, false },
        { "a document", true, ToneCategory::neutral, 41, "org.gnome.TextEditor", false, false },
        { "no target process", true, ToneCategory::email, std::nullopt, "org.gnome.Evolution",
            false, false },
        { "a password manager", true, ToneCategory::personalChat, 41, "org.keepassxc.keepassxc",
            false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshDefaults();
        SettingsStore().write(c.matchStyle, QStringLiteral("matchConversationStyle"));
        FocusedContext source(
            std::make_shared<FakeAccessibility>(), std::make_shared<FakeWorkspace>(), 7);
        std::vector<qint32> screenReads;
        std::vector<qint32> mailReads;
        FocusedContext::StyleReaders readers;
        readers.screenText = [&screenReads](qint32 pid) -> QCoro::Task<QString> {
            screenReads.push_back(pid);
            co_return QStringLiteral("[left] Anna: are we still on for lunch today\n");
        };
        readers.textAfterCaret = [&mailReads](qint32 pid) -> QCoro::Task<std::optional<QString>> {
            mailReads.push_back(pid);
            co_return QStringLiteral("On Monday Anna wrote:\n> Can you send the report by Friday");
        };
        source.setStyleReaders(std::move(readers));
        DictationContext context;
        context.category = c.category;
        context.targetPID = c.pid;
        context.targetAppBundleID = c.bundle;

        const auto sample = source.styleSample(context);
        ASSERT_EQ(sample.has_value(), c.expectSample);
        EXPECT_EQ(screenReads.size(), c.expectSample ? 1u : 0u);
        EXPECT_EQ(mailReads.size(), c.expectMailRead ? 1u : 0u);
        if (!sample)
            continue;
        ASSERT_TRUE(sample->isReady());
        const QStringList lines = *sample->peek();
        EXPECT_TRUE(lines.contains(QStringLiteral("are we still on for lunch today")))
            << lines.join('|').toStdString();
        EXPECT_EQ(
            lines.contains(QStringLiteral("Can you send the report by Friday")), c.expectMailRead)
            << lines.join('|').toStdString();
        EXPECT_EQ(screenReads.front(), 41);
    }
}

// Finishing counts rejected organizes in the settings; the context is where the pause shows.
TEST(FocusedContextTest, organizingIsOfferedUntilThreeRejectionsInADay)
{
    test::freshDefaults();
    const SettingsStore settings;
    FocusedContext source(
        std::make_shared<FakeAccessibility>(), std::make_shared<FakeWorkspace>(), 7);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_TRUE(source.context().organizePrompts);
    settings.recordOrganizeTrip(now);
    settings.recordOrganizeTrip(now);
    EXPECT_TRUE(source.context().organizePrompts);
    settings.recordOrganizeTrip(now);
    EXPECT_FALSE(source.context().organizePrompts);

    test::freshDefaults();
    settings.setOrganizePrompts(false);
    EXPECT_FALSE(source.context().organizePrompts);
}

} // namespace
} // namespace lumavert
