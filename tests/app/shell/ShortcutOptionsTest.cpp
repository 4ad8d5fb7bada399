#include "app/shell/ShortcutOptions.h"
#include "app/dictation/DictationShortcuts.h"
#include "app/shell/UrlCommands.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

const QString kToggle = QString::fromLatin1(UrlCommands::toggleHandsFreeOption);
const QString kWritingTools = QString::fromLatin1(ShortcutOptions::writingToolsOption);
const QString kAsk = QString::fromLatin1(ShortcutOptions::toggleAskOption);

// A desktop shortcut's run hands its option over: each does what its chord does, at once once
// the application runs, and in order once it has launched when it came during the launch.
TEST(ShortcutOptionsTest, EachOptionRunsItsShortcutNowOrOnceLaunched)
{
    struct Case
    {
        const char* name;
        bool launching;
        QStringList arguments;
        // What ran before launched(), then after it.
        QStringList before;
        QStringList after;
    };
    const QString handsFree = QStringLiteral("hands-free toggle");
    const QString tools = DictationShortcuts::writingTools;
    const QString ask = DictationShortcuts::askAI;
    const Case cases[] = {
        { "running: each at once", false, { kWritingTools, kAsk, kToggle, kAsk },
            { tools, ask, handsFree, ask }, {} },
        { "launching: all wait, the toggle first", true, { kAsk, kWritingTools, kToggle }, {},
            { handsFree, ask, tools } },
        // Two presses of Ask start and finish a request, as two presses of the chord.
        { "launching: Ask twice runs twice", true, { kAsk, kAsk }, {}, { ask, ask } },
        // Started and finished before it could begin: no dictation at all.
        { "launching: the toggle twice cancels out", true, { kToggle, kToggle }, {}, {} },
        { "others are not ours", false,
            { QStringLiteral("--toggle-hands-free=1"), QStringLiteral("--writing-tool"),
                QStringLiteral("--TOGGLE-ASK"), QStringLiteral("/x/a.wav"), QString() },
            {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList ran;
        ShortcutOptions options;
        QObject::connect(&options, &ShortcutOptions::handsFreeToggled, [&] { ran << handsFree; });
        QObject::connect(&options, &ShortcutOptions::shortcutRequested,
            [&](const QString& name) { ran << name; });
        QStringList taken;
        for (const QString& argument : c.arguments) {
            const bool ours = options.take(argument, c.launching);
            EXPECT_EQ(ours, ShortcutOptions::isOption(argument)) << argument.toStdString();
            if (ours)
                taken << argument;
        }
        EXPECT_EQ(ran, c.before);
        EXPECT_EQ(options.waiting(), c.launching && !c.after.isEmpty());
        ran.clear();
        options.launched();
        EXPECT_EQ(ran, c.after);
        EXPECT_FALSE(options.waiting());
        // Nothing is left to run a second time.
        ran.clear();
        options.launched();
        EXPECT_TRUE(ran.isEmpty());
    }
}

} // namespace
} // namespace lumavert
