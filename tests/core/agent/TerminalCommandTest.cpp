#include "core/agent/TerminalCommand.h"

#include <gtest/gtest.h>

using namespace lumavert;
using TerminalCommand::Plan;

TEST(TerminalCommandNormalize, MakesTextSafeToType)
{
    struct Case
    {
        QString input;
        QString expected;
    };
    const Case cases[] = {
        { "a\r\nb\rc\nd", "a\nb\nc\nd" },
        { "a\u2028b\u2029c\u0085d\u000Be\u000Cf", "a\nb\nc\nd\ne\nf" },
        { "\r\r\n", "\n\n" },
        { "ls\t-la", "ls -la" },
        { "git\u200B status\u200E\u0007\u001B[0m", "git status[0m" },
        { "caf\u00E9 \U0001F600", "caf\u00E9 \U0001F600" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TerminalCommand::normalize(c.input), c.expected) << c.input.toStdString();
}

TEST(TerminalCommandPlan, UnwrapsFencesAndBackticksAndNeverAddsAReturn)
{
    struct Case
    {
        QString reply;
        bool atPrompt;
        Plan expected;
    };
    const Case cases[] = {
        { "```bash\nls -la\n```", false, Plan::type("ls -la") },
        { "```bash\nls -la", false, Plan::type("ls -la") },
        { "```sh\nmkdir x\ncd x\n  ```  ", true, Plan::paste("mkdir x\ncd x") },
        { "```sh\nmkdir x\ncd x\n```", false, Plan::window("mkdir x\ncd x") },
        { "`git status`", false, Plan::type("git status") },
        { "`echo `date``", false, Plan::type("`echo `date``") },
        { "`", false, Plan::type("`") },
        { "Run this:\n```\nls\n```", true, Plan::paste("Run this:\n```\nls\n```") },
        { "  make\r\nmake install\r\n", true, Plan::paste("make\nmake install") },
        { "ls\n", false, Plan::type("ls") },
        { "", false, Plan::type("") },
        { "```\n```", false, Plan::type("") },
        { "echo\u200B hi", false, Plan::type("echo hi") },
    };
    for (const auto& c : cases) {
        const Plan plan = TerminalCommand::plan(c.reply, c.atPrompt);
        EXPECT_EQ(plan, c.expected) << c.reply.toStdString();
        EXPECT_FALSE(plan.command.endsWith('\n')) << c.reply.toStdString();
        if (plan.kind == Plan::Case::type) {
            EXPECT_FALSE(plan.command.contains('\n')) << "a line feed would be typed";
        }
    }
}

TEST(TerminalCommandPrompt, ShellsAndProgramsInTheTitle)
{
    struct Case
    {
        std::optional<QString> title;
        bool expected;
    };
    const Case cases[] = {
        { "~/src — zsh — 80×24", true },
        { "FISH /home/me", true },
        { "zsh: ssh host", false },
        { "python3 — zsh", false },
        { "bash", false },
        { "zsh-bash", false },
        { "zshrc editing", false },
        { std::nullopt, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TerminalCommand::isAtShellPrompt(c.title), c.expected)
            << c.title.value_or("<none>").toStdString();
    EXPECT_EQ(TerminalCommand::plan("a\nb", TerminalCommand::isAtShellPrompt("zsh")).kind,
        Plan::Case::paste);
    EXPECT_EQ(TerminalCommand::plan("a\nb", TerminalCommand::isAtShellPrompt({})).kind,
        Plan::Case::window);
    EXPECT_EQ(TerminalCommand::programs().size(), 14);
}

TEST(TerminalCommandField, RoleAndLabel)
{
    struct Case
    {
        std::optional<Accessibility::Role> role;
        std::optional<QString> label;
        bool expected;
    };
    const Case cases[] = {
        { Accessibility::Role::textArea, "Terminal 1", true },
        { Accessibility::Role::textField, "TERMINAL", true },
        { Accessibility::Role::textArea, "Terminals", false },
        { Accessibility::Role::textArea, "My terminal", false },
        { Accessibility::Role::group, "Terminal 1", false },
        // A terminal emulator's screen, named after its shell or not named at all.
        { Accessibility::Role::terminal, "bash", true },
        { Accessibility::Role::terminal, std::nullopt, true },
        { std::nullopt, "Terminal", false },
        { Accessibility::Role::textArea, std::nullopt, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TerminalCommand::isTerminalField(c.role, c.label), c.expected)
            << c.label.value_or("<none>").toStdString();
}
