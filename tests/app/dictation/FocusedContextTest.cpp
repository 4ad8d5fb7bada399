#include "app/dictation/FocusedContext.h"

#include "base/PromptV1.h"
#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeTextSelection.h"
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

// Each dictation reads the selection afresh: one an earlier dictation found is never the one a
// later edit's undo writes back over.
TEST(FocusedContextTest, aSelectionIsRememberedOnlyForTheDictationThatReadIt)
{
    using Range = Accessibility::Range;
    struct Case
    {
        const char* name;
        std::function<void(FakeAccessibility&, FakeWorkspace&, const Accessibility::Element&)> then;
    };
    const Case cases[] = {
        { "only a caret in the field",
            [](FakeAccessibility& accessibility, FakeWorkspace&,
                const Accessibility::Element& field) {
                accessibility.node(field).selection = Range { 12, 0 };
            } },
        { "voice commands turned off",
            [](FakeAccessibility&, FakeWorkspace&, const Accessibility::Element&) {
                SettingsStore().setVoiceCommands(false);
            } },
        { "no field has the focus",
            [](FakeAccessibility& accessibility, FakeWorkspace&, const Accessibility::Element&) {
                accessibility.setFocused(std::nullopt);
            } },
        { "this application in front",
            [](FakeAccessibility&, FakeWorkspace& workspace, const Accessibility::Element&) {
                workspace.setFrontmost(7);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshDefaults();
        auto workspace = std::make_shared<FakeWorkspace>();
        workspace->add(Workspace::RunningApplication { 41, "org.gnome.TextEditor", "Text Editor" });
        workspace->add(Workspace::RunningApplication { 7, "lumavert", "Lumavert" });
        workspace->setFrontmost(41);
        auto accessibility = std::make_shared<FakeAccessibility>();
        FakeAccessibility::Node node;
        node.pid = 41;
        node.role = Accessibility::Role::textField;
        node.editable = true;
        node.value = QStringLiteral("Lunch at non");
        node.selection = Range { 9, 3 };
        const Accessibility::Element field = accessibility->add(QStringLiteral("field"), node);
        accessibility->setFocused(field);
        FocusedContext source(accessibility, workspace, 7);

        EXPECT_EQ(source.selectedText(), std::optional<QString>(QStringLiteral("non")));
        ASSERT_TRUE(source.otherAppSelection());
        EXPECT_EQ(source.otherAppSelection()->range, (Range { 9, 3 }));

        c.then(*accessibility, *workspace, field);
        EXPECT_FALSE(source.selectedText());
        EXPECT_FALSE(source.otherAppSelection());

        // The agent's own selection of a draft is this dictation's.
        source.rememberSelection({ field, Range { 0, 5 }, QStringLiteral("Lunch") });
        ASSERT_TRUE(source.otherAppSelection());
        EXPECT_EQ(source.otherAppSelection()->text, QStringLiteral("Lunch"));
    }
}

// A field that takes typing but no write through accessibility (a browser's) keeps its text
// selected, so a spoken edit pasted there replaces the selection; text that takes no typing is
// never edited by voice.
TEST(FocusedContextTest, aSelectionIsEditedByVoiceWhereTheFieldTakesTyping)
{
    struct Case
    {
        const char* name;
        std::optional<bool> takesTyping;
        std::optional<QString> selection;
    };
    const Case cases[] = {
        { "a field that takes typing", true, QStringLiteral("non") },
        { "read-only text", false, std::nullopt },
        { "a field that says nothing of typing", std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshDefaults();
        auto workspace = std::make_shared<FakeWorkspace>();
        workspace->add(Workspace::RunningApplication { 41, "chromium", "Chromium" });
        workspace->setFrontmost(41);
        auto accessibility = std::make_shared<FakeAccessibility>();
        FakeAccessibility::Node node;
        node.pid = 41;
        node.role = Accessibility::Role::textField;
        node.editable = c.takesTyping;
        node.settable = false;
        node.value = QStringLiteral("Lunch at non");
        node.selection = Accessibility::Range { 9, 3 };
        accessibility->setFocused(accessibility->add(QStringLiteral("field"), node));
        FocusedContext source(accessibility, workspace, 7);

        EXPECT_EQ(source.selectedText(), c.selection);
        EXPECT_EQ(source.otherAppSelection().has_value(), c.selection.has_value());
    }
}

// Where the focused field can't be read (KWrite's editor), its application's primary selection
// is the selection a spoken edit pastes over; never a terminal's, another application's or a
// private one's.
TEST(FocusedContextTest, theFrontApplicationsPrimarySelectionStandsForAnUnreadableField)
{
    using Primary = TextSelection::Primary;
    struct Case
    {
        const char* name;
        const char* bundle;
        bool readable;
        std::optional<Primary> primary;
        std::optional<QString> selection;
    };
    const Case cases[] = {
        { "an unreadable field", "org.kde.kwrite", false, Primary { QStringLiteral("non"), 41 },
            QStringLiteral("non") },
        { "a readable field with only a caret", "org.kde.kwrite", true,
            Primary { QStringLiteral("non"), 41 }, std::nullopt },
        { "another application's", "org.kde.kwrite", false, Primary { QStringLiteral("non"), 42 },
            std::nullopt },
        { "a terminal's", "xterm", false, Primary { QStringLiteral("ls"), 41 }, std::nullopt },
        { "a password manager's", "org.keepassxc.KeePassXC", false,
            Primary { QStringLiteral("hunter2"), 41 }, std::nullopt },
        { "blanks", "org.kde.kwrite", false, Primary { QStringLiteral("  "), 41 }, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshDefaults();
        auto workspace = std::make_shared<FakeWorkspace>();
        workspace->add(Workspace::RunningApplication { 41, c.bundle, "Editor" });
        workspace->setFrontmost(41);
        auto accessibility = std::make_shared<FakeAccessibility>();
        FakeAccessibility::Node node;
        node.pid = 41;
        node.role = Accessibility::Role::other;
        if (c.readable)
            node.value = QStringLiteral("Lunch at non");
        accessibility->setFocused(accessibility->add(QStringLiteral("view"), node));
        auto selection = std::make_shared<FakeTextSelection>(accessibility);
        selection->setPrimary(c.primary);
        FocusedContext source(accessibility, workspace, 7);
        source.setTextSelection(selection);

        EXPECT_EQ(source.selectedText(), c.selection);
        ASSERT_EQ(source.otherAppSelection().has_value(), c.selection.has_value());
        if (c.selection) {
            EXPECT_FALSE(source.otherAppSelection()->element.isValid());
        }
    }
}

} // namespace
} // namespace lumavert
