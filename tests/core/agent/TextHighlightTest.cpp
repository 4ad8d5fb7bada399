#include "core/agent/TextHighlight.h"
#include "core/agent/CursorText.h"
#include "core/agent/DraftSpan.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

using namespace lumavert;
using TextHighlight::Span;

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();

} // namespace

TEST(TextHighlightWindow, BoundsTheTailOfAField)
{
    EXPECT_EQ(TextHighlight::tailWindow(1000, 100), (Span { 636, 364 }));
    EXPECT_EQ(TextHighlight::tailWindow(300, 100), (Span { 0, 300 }));
    EXPECT_FALSE(TextHighlight::tailWindow(300, 0));
    EXPECT_FALSE(TextHighlight::tailWindow(0, 10));
    EXPECT_FALSE(TextHighlight::tailWindow(10000001, 10));
    EXPECT_FALSE(TextHighlight::tailWindow(100, kMax));
    EXPECT_EQ(TextHighlight::tailWindow(10000000, 10000000), (Span { 0, 10000000 }));
}

TEST(TextHighlightSpanAtEnd, IgnoresWhiteSpace)
{
    EXPECT_EQ(TextHighlight::spanAtEnd("Hello  world\n", "Earlier. Hello\nworld  \n", 100),
        (Span { 109, 14 }));
    EXPECT_FALSE(TextHighlight::spanAtEnd("Hello world", "Hello there", 0));
    EXPECT_FALSE(TextHighlight::spanAtEnd("Hello world", "world", 0));
    EXPECT_FALSE(TextHighlight::spanAtEnd(" \n", "text", 0));
    // An emoji's surrogates count as text.
    EXPECT_EQ(TextHighlight::spanAtEnd("ok \U0001F600", "x ok\U0001F600", 0), (Span { 2, 4 }));
}

TEST(TextHighlightSpan, EndIsChecked)
{
    EXPECT_EQ((Span { 2, 3 }).end(), 5);
    EXPECT_FALSE((Span { kMax, 1 }).end());
    EXPECT_FALSE((Span { kMax, 1 }).isUsable());
    EXPECT_FALSE((Span { -1, 1 }).isUsable());
    EXPECT_TRUE((Span { 0, 0 }).isUsable());
}

namespace {

// A field of three lines "abc\n", "def\n", "gh" with one rectangle per piece.
struct Field
{
    QString text = QStringLiteral("abc\ndef\ngh");
    std::map<qint64, Span> lines { { 0, { 0, 4 } }, { 1, { 4, 4 } }, { 2, { 8, 2 } } };
    std::vector<Span> asked;
    int lineCalls = 0;

    TextHighlight::LineRange lineRange()
    {
        return [this](qint64 line) -> std::optional<Span> {
            ++lineCalls;
            auto it = lines.find(line);
            if (it == lines.end())
                return lines.rbegin()->second; // repeats its last line
            return it->second;
        };
    }
    TextHighlight::Bounds bounds()
    {
        return [this](const Span& span) -> std::optional<QRectF> {
            asked.push_back(span);
            return QRectF(span.location * 10, 0, span.length * 10, 20);
        };
    }
};

} // namespace

TEST(TextHighlightLineRects, OnePiecePerLineWithoutLineBreaks)
{
    Field field;
    auto rects = TextHighlight::lineRects(
        { 1, 9 }, 0, field.lineRange(), field.bounds(), field.text, 0, 200);
    EXPECT_EQ(field.asked, (std::vector<Span> { { 1, 2 }, { 4, 3 }, { 8, 2 } }));
    EXPECT_EQ(rects.size(), 3u);

    // Without the text the pieces keep their line feeds.
    Field plain;
    TextHighlight::lineRects({ 0, 10 }, 0, plain.lineRange(), plain.bounds(), {}, 0, 200);
    EXPECT_EQ(plain.asked, (std::vector<Span> { { 0, 4 }, { 4, 4 }, { 8, 2 } }));

    // A target past the last line: the repeated last line ends the walk.
    Field repeat;
    TextHighlight::lineRects({ 8, 50 }, 2, repeat.lineRange(), repeat.bounds(), {}, 0, 200);
    EXPECT_EQ(repeat.asked, (std::vector<Span> { { 8, 2 } }));
    EXPECT_EQ(repeat.lineCalls, 2);

    // The line limit bounds the calls.
    Field limited;
    TextHighlight::lineRects({ 0, 10 }, 0, limited.lineRange(), limited.bounds(), {}, 0, 2);
    EXPECT_EQ(limited.lineCalls, 2);
}

TEST(TextHighlightLineRects, RefusesUnusableSpansAndLines)
{
    Field field;
    EXPECT_TRUE(
        TextHighlight::lineRects({ 0, 0 }, 0, field.lineRange(), field.bounds(), {}, 0, 5).empty());
    EXPECT_TRUE(TextHighlight::lineRects({ -1, 3 }, 0, field.lineRange(), field.bounds(), {}, 0, 5)
                    .empty());
    EXPECT_TRUE(
        TextHighlight::lineRects({ kMax, 5 }, 0, field.lineRange(), field.bounds(), {}, 0, 5)
            .empty());
    EXPECT_TRUE(TextHighlight::lineRects(
        { 0, 3 }, std::nullopt, field.lineRange(), field.bounds(), {}, 0, 5)
                    .empty());
    EXPECT_TRUE(
        TextHighlight::lineRects({ 0, 3 }, 0, field.lineRange(), field.bounds(), {}, 0, 0).empty());
    EXPECT_EQ(field.lineCalls, 0);

    // Another application's line range whose end overflows stops the walk like a negative one.
    Field overflowing;
    overflowing.lines = { { 0, { 0, 4 } }, { 1, { 4, kMax } } };
    auto rects = TextHighlight::lineRects(
        { 0, 10 }, 0, overflowing.lineRange(), overflowing.bounds(), {}, 0, 10);
    EXPECT_EQ(overflowing.asked, (std::vector<Span> { { 0, 4 } }));
    Field negative;
    negative.lines = { { 0, { 0, 4 } }, { 1, { 4, -2 } } };
    TextHighlight::lineRects({ 0, 10 }, 0, negative.lineRange(), negative.bounds(), {}, 0, 10);
    EXPECT_EQ(negative.asked, (std::vector<Span> { { 0, 4 } }));
}

TEST(TextHighlightRects, KeepsDrawableRectanglesOrFallsBackToTheField)
{
    const std::vector<QRectF> screens { QRectF(0, 0, 1000, 800) };
    const QRectF field(100, 100, 400, 20);
    const std::vector<QRectF> input { QRectF(110, 102, 1, 16), QRectF(2000, 2000, 50, 16),
        QRectF(120, 95, 100, 30), QRectF(120, 102, 100, 16), QRectF(450, 105, 100, 10) };
    EXPECT_EQ(TextHighlight::rects(input, field, screens),
        (std::vector<QRectF> { QRectF(120, 102, 100, 16), QRectF(450, 105, 50, 10) }));
    EXPECT_EQ(TextHighlight::rects(input, std::nullopt, screens),
        (std::vector<QRectF> {
            QRectF(120, 95, 100, 30), QRectF(120, 102, 100, 16), QRectF(450, 105, 100, 10) }));

    const std::vector<QRectF> none { QRectF(0, 0, 1, 1) };
    EXPECT_EQ(TextHighlight::rects(none, QRectF(10, 10, 300, 200), screens),
        (std::vector<QRectF> { QRectF(12, 12, 296, 196) }));
    EXPECT_TRUE(TextHighlight::rects(none, QRectF(10, 10, 300, 300), screens).empty());
    EXPECT_TRUE(TextHighlight::rects(none, QRectF(5000, 10, 300, 100), screens).empty());
    EXPECT_TRUE(TextHighlight::rects(none, QRectF(10, 10, 6, 100), screens).empty());
    EXPECT_TRUE(TextHighlight::rects(none, std::nullopt, screens).empty());
}

TEST(DraftSpanLocate, PairsHeadsWithTheirTails)
{
    const QString twice = QStringLiteral("Hi Ann, see you. Bye\n\nHi Bob, soon.  Bye");
    EXPECT_FALSE(DraftSpan::locate("Hi", "Bye", twice, std::nullopt));
    EXPECT_EQ(DraftSpan::locate("Hi", "Bye", twice, 30), (Span { 22, 18 }));
    EXPECT_EQ(DraftSpan::locate("Hi", "Bye", twice, 20), (Span { 0, 20 }));
    EXPECT_EQ(
        DraftSpan::locate("Hi  Ann", "B y e", twice.left(20), std::nullopt), (Span { 0, 20 }));

    const QString nested = QStringLiteral("Dear A. Dear B. Thanks");
    EXPECT_FALSE(DraftSpan::locate("Dear", "Thanks", nested, 10));
    EXPECT_EQ(DraftSpan::locate("Dear", "Thanks", nested, 3), (Span { 0, 22 }));

    EXPECT_FALSE(DraftSpan::locate(" ", "x", "x", std::nullopt));
    EXPECT_FALSE(DraftSpan::locate("end", "start", "start end", std::nullopt));
    // A head may serve as its own tail.
    EXPECT_EQ(DraftSpan::locate("word", "word", "a word b", std::nullopt), (Span { 2, 4 }));
}

TEST(DraftSpanLocate, CountsUtf16UnitsPastEmojiAndTellsAnUnseenTail)
{
    // Each emoji is two UTF-16 units: the span is where the field's own offsets put it.
    const QString field = QStringLiteral("👋 note\n\nHi 🙂 Ann, bye now\nP.S. more");
    const auto span = DraftSpan::locate(
        QStringLiteral("Hi 🙂"), QStringLiteral("bye now"), field, std::nullopt);
    ASSERT_TRUE(span);
    EXPECT_EQ(*span, (Span { 9, 18 }));
    EXPECT_EQ(field.mid(span->location, span->length), QStringLiteral("Hi 🙂 Ann, bye now"));
    // Text the model never saw follows the draft; only the field's end is safe to assume.
    EXPECT_FALSE(CursorText::onlyWhitespaceAfter(*span, field, false));
    EXPECT_TRUE(
        CursorText::onlyWhitespaceAfter(*span, field.left(27) + QStringLiteral(" \n"), false));
    // A different emoji is a different character.
    EXPECT_FALSE(
        DraftSpan::locate(QStringLiteral("Hi 😀"), QStringLiteral("bye now"), field, std::nullopt));
}

TEST(CursorTextAfter, AgreesWithTheEarlierReading)
{
    const QString value = QStringLiteral("Hello world");
    EXPECT_EQ(CursorText::after(value, QStringLiteral("llo "), 6, 100), "world");
    EXPECT_EQ(CursorText::after(value, QStringLiteral("llo "), 6, 3), "wor");
    EXPECT_EQ(CursorText::after(value, std::nullopt, 0, 5), "Hello");
    EXPECT_FALSE(CursorText::after(value, std::nullopt, 6, 5));
    EXPECT_FALSE(CursorText::after(value, QStringLiteral("xyz"), 6, 5));
    EXPECT_FALSE(CursorText::after(value, QStringLiteral(""), 11, 5));
    EXPECT_FALSE(CursorText::after(value, QStringLiteral(""), -1, 5));
    EXPECT_FALSE(CursorText::after(value, QStringLiteral(""), 2, 0));
    EXPECT_EQ(CursorText::after(value, QStringLiteral("He"), 2, kMax - 1), "llo world");
}

TEST(CursorTextOnlyWhitespaceAfter, SpanStillEndsTheField)
{
    const QString text = QStringLiteral("Hi there  \n");
    EXPECT_TRUE(CursorText::onlyWhitespaceAfter({ 0, 8 }, text, false));
    EXPECT_FALSE(CursorText::onlyWhitespaceAfter({ 0, 2 }, text, false));
    EXPECT_TRUE(CursorText::onlyWhitespaceAfter({ 0, 2 }, text, true));
    EXPECT_FALSE(CursorText::onlyWhitespaceAfter({ 0, 20 }, text, false));
    EXPECT_FALSE(CursorText::onlyWhitespaceAfter({ 5, kMax }, text, false));
}
