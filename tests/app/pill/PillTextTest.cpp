#include "app/pill/PillMessageText.h"
#include "app/pill/PillView.h"
#include "app/pill/TextDirection.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

TEST(TextDirectionTest, CountsRightToLeftAgainstLatinInTheFirst80Scalars)
{
    struct Case
    {
        QString text;
        bool rightToLeft;
    };
    const Case cases[] = {
        { "", false },
        { "12345 !?", false },
        { QString::fromUtf8("שלום"), true },
        // Four Hebrew letters against five Latin ones.
        { QString::fromUtf8("שלום hello"), false },
        // Five Arabic letters against two Latin ones.
        { QString::fromUtf8("مرحبا ok"), true },
        // Equal counts are not right to left.
        { QString::fromUtf8("שלab"), false },
        // Accented Latin counts as Latin; Greek and Cyrillic count for neither.
        { QString::fromUtf8("éßłéñ שלום"), false },
        { QString::fromUtf8("éß שלום"), true },
        { QString::fromUtf8("Привет αβγ ש"), true },
        // Presentation forms at both ends of their ranges.
        { QString::fromUtf8("\uFB1D\uFEFF a"), true },
        // Astral scalars count once each, not per UTF-16 unit.
        { QString::fromUtf8("😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀"
                            "😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀"
                            "😀😀😀😀😀😀😀😀😀😀😀😀😀ש"),
            true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextDirection::isRightToLeft(c.text), c.rightToLeft) << c.text.toStdString();
}

TEST(TextDirectionTest, ArabicAfterEightyLatinScalarsDoesNotCount)
{
    const QString text = QString(80, QLatin1Char('a')) + QString(500, QChar(0x0645));
    EXPECT_FALSE(TextDirection::isRightToLeft(text));
    EXPECT_TRUE(
        TextDirection::isRightToLeft(QString(79, QLatin1Char(' ')) + QString(500, QChar(0x0645))));
}

TEST(PillViewTest, NoticeSymbolTakesTheFirstMatchingRow)
{
    using PillView::Tone;
    struct Case
    {
        const char* text;
        const char* symbol;
        Tone tone;
    };
    const Case cases[] = {
        { "Copied — press Ctrl+V to paste", "doc.on.clipboard", Tone::plain },
        { "Press CTRL+V to paste", "doc.on.clipboard", Tone::plain },
        { "Microphone is offline", "wifi.slash", Tone::warning },
        { "Queued — will send when you're back", "wifi.slash", Tone::warning },
        { "Secure input is on", "lock.fill", Tone::plain },
        { "Password field — not typed", "lock.fill", Tone::plain },
        { "Lumavert is paused", "pause.fill", Tone::plain },
        { "Daily quota reached", "hourglass", Tone::warning },
        { "Rate limit — one minute left", "hourglass", Tone::warning },
        { "One minute left", "timer", Tone::warning },
        { "Recording limit reached", "timer", Tone::warning },
        { "Didn't catch that", "mic.slash", Tone::plain },
        { "Too noisy here", "mic.slash", Tone::plain },
        { "All set — ready", "checkmark.circle.fill", Tone::plain },
        { "Dictation recovered", "checkmark.circle.fill", Tone::plain },
        { "Typing is back on", "checkmark.circle.fill", Tone::plain },
        { "Nothing to see", "info.circle", Tone::plain },
    };
    for (const Case& c : cases) {
        const auto look = PillView::noticeSymbol(QString::fromUtf8(c.text));
        EXPECT_EQ(look.symbol, c.symbol) << c.text;
        EXPECT_EQ(look.tone, c.tone) << c.text;
        // The text is kept as given, not lower-cased.
        EXPECT_EQ(look.text, QString::fromUtf8(c.text));
    }
}

TEST(PillViewTest, ErrorSymbolTakesTheFirstMatchingRowInTheErrorTone)
{
    struct Case
    {
        const char* text;
        const char* symbol;
    };
    const Case cases[] = {
        { "Your API key was rejected by the rate checker", "key.slash" },
        { "Can't reach the server", "wifi.slash" },
        { "You are offline", "wifi.slash" },
        { "Mic not available", "mic.slash" },
        { "Quota used up", "hourglass" },
        { "Too many requests: rate", "hourglass" },
        { "The request timed out", "clock.badge.exclamationmark" },
        { "Something broke", "exclamationmark.circle.fill" },
    };
    for (const Case& c : cases) {
        const auto look = PillView::errorSymbol(QString::fromUtf8(c.text));
        EXPECT_EQ(look.symbol, c.symbol) << c.text;
        EXPECT_EQ(look.tone, PillView::Tone::error) << c.text;
    }
}

TEST(PillMessageTextTest, FirstPasteShortcutBecomesAKeycap)
{
    using PillMessageText::Parts;
    struct Case
    {
        const char* text;
        Parts parts;
    };
    const Case cases[] = {
        { "Copied — press Ctrl+V to paste", { "Copied — press", true, "Ctrl V", "to paste" } },
        { "Copied — click where it goes, then press Ctrl+V",
            { "Copied — click where it goes, then press", true, "Ctrl V", "" } },
        { "Can't type here. Copied — press Ctrl+V.",
            { "Can't type here. Copied — press", true, "Ctrl V", "." } },
        { "Ctrl+V", { "", true, "Ctrl V", "" } },
        // Only the first becomes a key cap; the comparison is case-sensitive.
        { "Ctrl+V or Ctrl+V", { "", true, "Ctrl V", "or Ctrl+V" } },
        { "press ctrl+v", { "press ctrl+v", false, "", "" } },
        // Tabs and spaces are trimmed, line breaks stay.
        { "\tline\n Ctrl+V \t", { "line\n", true, "Ctrl V", "" } },
        { "No shortcut here  ", { "No shortcut here  ", false, "", "" } },
        // A terminal's own paste keys, whichever comes first.
        { "Copied — press Ctrl+Shift+V to paste",
            { "Copied — press", true, "Ctrl Shift V", "to paste" } },
        { "Can't type here. Copied — press Shift+Insert.",
            { "Can't type here. Copied — press", true, "Shift Insert", "." } },
        { "Shift+Insert, not Ctrl+V", { "", true, "Shift Insert", ", not Ctrl+V" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PillMessageText::split(QString::fromUtf8(c.text)), c.parts) << c.text;
}

} // namespace
} // namespace lumavert
