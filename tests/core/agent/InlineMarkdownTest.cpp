#include "core/agent/InlineMarkdown.h"

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

StyledRun plain(const char* text)
{
    return StyledRun { QString::fromUtf8(text) };
}

StyledRun strong(const char* text)
{
    StyledRun run { QString::fromUtf8(text) };
    run.strong = true;
    return run;
}

StyledRun emphasis(const char* text)
{
    StyledRun run { QString::fromUtf8(text) };
    run.emphasis = true;
    return run;
}

StyledRun code(const char* text)
{
    StyledRun run { QString::fromUtf8(text) };
    run.code = true;
    return run;
}

} // namespace

TEST(InlineMarkdown, RendersInlineStylesAsRuns)
{
    StyledRun both { "both" };
    both.strong = both.emphasis = true;
    StyledRun struck { "gone" };
    struck.strikethrough = true;
    StyledRun strongLink { "bold link" };
    strongLink.strong = true;

    struct Case
    {
        const char* markdown;
        QList<StyledRun> runs;
    };
    const Case cases[] = {
        { "**Pricing** see [the deck](https://example.com/deck)",
            { strong("Pricing"), plain(" see the deck") } },
        { "a *b* _c_ d", { plain("a "), emphasis("b"), plain(" "), emphasis("c"), plain(" d") } },
        { "***both***", { both } },
        { "~~gone~~ kept", { struck, plain(" kept") } },
        { "`**not bold**` x", { code("**not bold**"), plain(" x") } },
        { "2 * 3 * 4", { plain("2 * 3 * 4") } },
        { "snake_case_name", { plain("snake_case_name") } },
        { "\\*literal\\*", { plain("*literal*") } },
        { "**unclosed", { plain("**unclosed") } },
        { "[no destination] here", { plain("[no destination] here") } },
        { "**[bold link](http://x)**", { strongLink } },
        { "mail <https://example.com> now", { plain("mail https://example.com now") } },
        { "a < b > c", { plain("a < b > c") } },
        { "# not a heading\n- not a list\n\n  spaced",
            { plain("# not a heading\n- not a list\n\n  spaced") } },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(InlineMarkdown::render(QString::fromUtf8(c.markdown)).runs, c.runs) << c.markdown;
}

TEST(InlineMarkdown, PlainTextHasNoMarkup)
{
    const StyledText text = InlineMarkdown::render(
        QString::fromUtf8("**Sync** [2] · 11:59 AM, see [notes](lumavert-local://meeting/1)"));
    EXPECT_EQ(text.plainText(), QString::fromUtf8("Sync [2] · 11:59 AM, see notes"));
}
