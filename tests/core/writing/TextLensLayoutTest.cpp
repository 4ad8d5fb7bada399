#include "core/writing/TextLensLayout.h"
#include "core/writing/TextParagraph.h"

#include <gtest/gtest.h>

using namespace lumavert;
using Line = TextLensLayout::Line;

namespace {

const QString kArabicA = QString::fromUtf8("مرحبا");
const QString kArabicB = QString::fromUtf8("بالعالم");

} // namespace

struct LayoutCase
{
    const char* name;
    QList<Line> lines;
    QString expected;
};

TEST(TextLensLayout, ReadingOrder)
{
    const double h = 0.05;
    const std::vector<LayoutCase> cases {
        { "rightBoxFirstComesOutSecond",
            { { "world", QRectF(0.5, 0.1, 0.3, h) }, { "hello", QRectF(0.1, 0.1, 0.3, h) } },
            "hello world" },
        { "arabicRowReadsRightToLeft",
            { { kArabicB, QRectF(0.1, 0.1, 0.3, h) }, { kArabicA, QRectF(0.5, 0.1, 0.3, h) } },
            kArabicA + " " + kArabicB },
        // Row two touches row one; row three starts a full height below row two.
        { "lineAndParagraphBreaks",
            { { "three", QRectF(0.1, 0.1 + 3 * h, 0.3, h) }, { "one", QRectF(0.1, 0.1, 0.3, h) },
                { "two", QRectF(0.1, 0.1 + h, 0.3, h) } },
            "one\ntwo\n\nthree" },
        { "slightlyOffsetBoxesShareARow",
            { { " b\t", QRectF(0.6, 0.1 + 0.4 * h, 0.2, h) }, { "a", QRectF(0.1, 0.1, 0.2, h) } },
            "a b" },
        { "blankLinesAreDroppedFirst",
            { { "  \t", QRectF(0, 0, 1, 0.9) }, { "x", QRectF(0.1, 0.1, 0.1, h) },
                { "y", QRectF(0.1, 0.1 + 2 * h, 0.1, h) } },
            "x\n\ny" },
        { "onlyBlankLines", { { "  ", QRectF(0, 0, 1, h) }, { "", QRectF(0, 0.5, 1, h) } }, "" },
        { "nothing", {}, "" },
    };
    for (const LayoutCase& c : cases)
        EXPECT_EQ(TextLensLayout::text(c.lines), c.expected) << c.name;
}

// The caret of the field under the lens is read as a bar; a bar the text holds is kept.
TEST(TextLensLayout, ACaretReadAsABarIsLeftOut)
{
    const std::pair<const char*, const char*> cases[] = {
        { "See you at five|", "See you at five" },
        { "|Dear Ana,", "Dear Ana," },
        { "Thanks, | ", "Thanks, | " },
        { "|", "" },
        { "ls|grep", "ls|grep" },
        { "left | right", "left | right" },
        { "| name | mail |", "| name | mail |" },
        { "a|b and c|", "a|b and c|" },
    };
    for (const auto& [read, shown] : cases)
        EXPECT_EQ(TextLensLayout::withoutCaret(QString::fromUtf8(read)).toStdString(), shown)
            << read;
    // In the text as read, a line holding only the caret goes too.
    const QString text
        = TextLensLayout::text({ { QStringLiteral("Hello there|"), { 0, 0, 100, 10 } },
            { QStringLiteral("|"), { 0, 12, 4, 10 } } });
    EXPECT_EQ(text.toStdString(), "Hello there");
}

TEST(TextLensLayout, ScriptTests)
{
    EXPECT_FALSE(TextLensLayout::hasArabicScript(""));
    EXPECT_FALSE(TextLensLayout::hasArabicScript("plain"));
    EXPECT_TRUE(TextLensLayout::hasArabicScript("x " + kArabicA));
    EXPECT_EQ(TextLensLayout::firstArabicScalar("ab" + kArabicA), char32_t(0x0645));
    EXPECT_TRUE(TextLensLayout::hasArabicScript(QString(QChar(0xFB50))));
    EXPECT_TRUE(TextLensLayout::hasArabicScript(QString(QChar(0xFEFF))));
    EXPECT_FALSE(TextLensLayout::hasArabicScript(QString(QChar(0x0700))));

    EXPECT_TRUE(hasRightToLeftScript(QString::fromUtf8("שלום")));
    EXPECT_TRUE(hasRightToLeftScript(QString(QChar(0x0700))));
    EXPECT_TRUE(hasRightToLeftScript(QString(QChar(0x08FF))));
    EXPECT_FALSE(hasRightToLeftScript(QString(QChar(0xFB50))));
    EXPECT_FALSE(hasRightToLeftScript("abc"));
}

TEST(TextLensLayout, ClampedSelection)
{
    const QRectF screen(0, 0, 1440, 900);
    const std::vector<std::tuple<const char*, QRectF, std::optional<QRectF>>> cases {
        { "inside", QRectF(10.2, 20.7, 100.5, 50.1), QRectF(10, 20, 101, 51) },
        { "negativeWidth", QRectF(110, 20, -100, 50), QRectF(10, 20, 100, 50) },
        { "partlyOff", QRectF(1400, 880, 100, 100), QRectF(1400, 880, 40, 20) },
        { "tooNarrow", QRectF(10, 10, 7.5, 100), std::nullopt },
        { "tooLow", QRectF(10, 10, 100, 7.9), std::nullopt },
        { "eightIsEnough", QRectF(10, 10, 8, 8), QRectF(10, 10, 8, 8) },
        { "offScreen", QRectF(2000, 10, 100, 100), std::nullopt },
    };
    for (const auto& [name, dragged, expected] : cases)
        EXPECT_EQ(TextLensLayout::clampedSelection(dragged, screen), expected) << name;
}

TEST(TextLensLayout, PersianLetters)
{
    EXPECT_EQ(TextLensLayout::persianLetters(QString::fromUtf8("كيى")),
        QString::fromUtf8("\u06A9\u06CC\u06CC"));
    EXPECT_EQ(TextLensLayout::persianLetters(QString::fromUtf8("سلام abc")),
        QString::fromUtf8("سلام abc"));
}

struct ParagraphCase
{
    const char* name;
    QString text;
    int index;
    std::optional<std::pair<int, int>> expected;
};

TEST(TextParagraph, Range)
{
    const QString two = "First one.\n\n  Second one.  \nStill second.\n";
    const QString longLine = "  " + QString(3000, QLatin1Char('w'));
    const QString separated = QString("alpha") + QChar(0x2029) + "beta";
    const QString longParagraph
        = QString(1000, QLatin1Char('a')) + "\n" + "bb\n" + QString(1000, QLatin1Char('c'));
    const std::vector<ParagraphCase> cases {
        { "empty", "", 0, std::nullopt },
        { "secondParagraph", two, 16, std::pair { 14, 27 } },
        { "firstParagraph", two, 0, std::pair { 0, 10 } },
        { "onTheEmptyLine", two, 11, std::nullopt },
        { "pastTheEnd", "abc def", 99, std::pair { 0, 7 } },
        { "negativeIndex", "abc", -5, std::pair { 0, 3 } },
        { "paragraphSeparator", separated, 7, std::pair { 6, 4 } },
        { "blankLineOfSpaces", "one\n \t\ntwo", 8, std::pair { 7, 3 } },
        { "longLineCut", longLine, 100, std::pair { 2, 2000 } },
        { "longParagraphFallsBackToTheLine", longParagraph, 1002, std::pair { 1001, 2 } },
        { "onlySpaces", "   ", 1, std::nullopt },
    };
    for (const ParagraphCase& c : cases)
        EXPECT_EQ(TextParagraph::range(c.text, c.index), c.expected) << c.name;
}
