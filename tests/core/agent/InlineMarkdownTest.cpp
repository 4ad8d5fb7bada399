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

TEST(InlineMarkdown, DelimitersPairOnlyInsideTheirOwnLinkText)
{
    StyledRun both { "b" };
    both.strong = both.emphasis = true;
    struct Case
    {
        const char* markdown;
        QList<StyledRun> runs;
    };
    const Case cases[] = {
        { "*[a*](x)", { plain("*a*") } },
        { "[*a](x)*", { plain("*a*") } },
        { "[*a*](x)", { emphasis("a") } },
        { "*[a](x)*", { emphasis("a") } },
        { "[[a](b) *c*](d) e", { plain("a "), emphasis("c"), plain(" e") } },
        { "**[a [*b*](y) c](x)**", { strong("a "), both, strong(" c") } },
        { "[`a](x)`", { plain("["), code("a](x)") } },
        { "[a](x)`b`", { plain("a"), code("b") } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(InlineMarkdown::render(QString::fromUtf8(c.markdown)).runs, c.runs) << c.markdown;
}

// Shapes a model can send that once took time growing with the square of their length (or, for
// nested links, a stack frame per level): they still render as before, at sizes where that shows.
TEST(InlineMarkdown, DegenerateShapesRenderInFull)
{
    const int n = 30000;
    const auto repeated
        = [](const char* unit, int times) { return QString::fromUtf8(unit).repeated(times); };
    QList<StyledRun> alternating;
    for (int i = 0; i < n / 2; ++i)
        alternating << plain("a") << emphasis("a");
    QList<StyledRun> alternatingStrong;
    for (int i = 0; i < n / 2; ++i)
        alternatingStrong << strong("a") << plain("a");
    StyledRun struck { "a" };
    struck.strikethrough = true;
    QList<StyledRun> alternatingStruck;
    for (int i = 0; i < n / 2; ++i)
        alternatingStruck << struck << plain("a");

    QList<StyledRun> alternatingCode;
    for (int i = 0; i < n / 2; ++i)
        alternatingCode << code("a") << plain("a");

    struct Case
    {
        const char* name;
        QString markdown;
        QList<StyledRun> runs;
    };
    const Case cases[] = {
        { "a* repeated", repeated("a*", n), alternating },
        { "**a repeated", repeated("**a", n), alternatingStrong },
        { "~~a repeated", repeated("~~a", n), alternatingStruck },
        { "openers far from their closers", repeated(" *b", n) + repeated("b* ", n),
            { plain(" "),
                emphasis(qPrintable(repeated("b", 1) + repeated(" b", n - 1) + repeated("b ", n - 1)
                    + QStringLiteral("b"))),
                plain(" ") } },
        { "code spans back to back", repeated("`a", n), alternatingCode },
        { "links nested deeply", repeated("[", n) + QStringLiteral("x") + repeated("](u)", n),
            { plain("x") } },
        { "unclosed brackets", repeated("[a", n), { plain(qPrintable(repeated("[a", n))) } },
    };
    for (const Case& c : cases) {
        const StyledText rendered = InlineMarkdown::render(c.markdown);
        EXPECT_EQ(rendered.runs.size(), c.runs.size()) << c.name;
        EXPECT_TRUE(rendered.runs == c.runs) << c.name;
    }
}
