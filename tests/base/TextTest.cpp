#include "base/Text.h"

#include <QTime>

#include <gtest/gtest.h>

#include <thread>
#include <tuple>
#include <vector>

using namespace lumavert;

TEST(Text, CountsAndCutsByCharactersNotCodeUnits)
{
    const QString family = QStringLiteral("👨‍👩‍👧"); // one cluster, 8 UTF-16 units
    const QString text = QStringLiteral("a") + family + QStringLiteral("e\u0301b");
    EXPECT_EQ(Text::graphemeCount(text), 4);
    EXPECT_EQ(Text::graphemePrefix(text, 2), QStringLiteral("a") + family);
    EXPECT_EQ(Text::graphemeSuffix(text, 2), QStringLiteral("e\u0301b"));
    EXPECT_EQ(Text::graphemePrefix(text, 10), text);
    // The cut reads only as far as it needs: one short, exactly all, and the last cluster's marks.
    EXPECT_EQ(Text::graphemePrefix(text, 4), text);
    EXPECT_EQ(
        Text::graphemePrefix(text, 3), QStringLiteral("a") + family + QStringLiteral("e\u0301"));
    EXPECT_EQ(Text::graphemeCount(QString()), 0);
    EXPECT_EQ(Text::truncated(QStringLiteral("abcdef"), 4), QStringLiteral("abc…"));
    EXPECT_EQ(Text::truncated(QStringLiteral("abcd"), 4), QStringLiteral("abcd"));
}

TEST(Text, FoldsCaseAndDiacritics)
{
    struct Case
    {
        QString a, b;
        bool same;
    };
    const Case cases[] = {
        { QStringLiteral("Café"), QStringLiteral("cafe"), true },
        { QStringLiteral("ČEŠTINA"), QStringLiteral("cestina"), true },
        { QStringLiteral("Straße"), QStringLiteral("strasse"), true },
        { QStringLiteral("naïve"), QStringLiteral("naive"), true },
        { QStringLiteral("cafe"), QStringLiteral("cafes"), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text::foldCaseAndDiacritics(c.a) == Text::foldCaseAndDiacritics(c.b), c.same)
            << c.a.toStdString();
}

TEST(Text, WordsSkipPunctuationAndSegmentChinese)
{
    EXPECT_EQ(Text::words(QStringLiteral("Hello, world! It's 42.")),
        QStringList({ "Hello", "world", "It's", "42" }));
    // Dictionary segmentation: more than one word, none of them empty.
    const QStringList chinese = Text::words(QStringLiteral("我今天去北京"));
    EXPECT_GT(chinese.size(), 1);
    EXPECT_EQ(chinese.join(QString()), QStringLiteral("我今天去北京"));
}

TEST(Text, TrimsOnlySpacesAndTabs)
{
    EXPECT_EQ(Text::trimSpacesAndTabs(QStringLiteral(" \t a b\t ")), QStringLiteral("a b"));
    EXPECT_EQ(Text::trimSpacesAndTabs(QStringLiteral("\n a \r\n")), QStringLiteral("\n a \r\n"));
    EXPECT_EQ(
        Text::trimSpacesAndTabs(QStringLiteral("\u00A0a\u3000")), QStringLiteral("\u00A0a\u3000"));
    EXPECT_EQ(Text::trimSpacesAndTabs(QStringLiteral(" \t ")), QString());
}

TEST(Text, ShortTimesShowNoSeconds)
{
    const QTime time(14, 5, 9);
    // The C locale's short form carries seconds; those that don't keep their own form.
    EXPECT_EQ(QLocale::c().toString(time, Text::shortTimeFormat(QLocale::c())), "14:05");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(
        us.toString(time, Text::shortTimeFormat(us)), us.toString(time, QLocale::ShortFormat));
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(german.toString(time, Text::shortTimeFormat(german)), "14:05");
}

TEST(Text, AlphanumericAndPunctuationOrSymbolByUnicodeCategory)
{
    for (const char32_t c : { U'a', U'Ж', U'7', U'٣', U'Ⅻ', U'½', U'\u0301', U'\u0640', U'中' })
        EXPECT_TRUE(Text::isAlphanumeric(c)) << uint(c);
    for (const char32_t c : { U' ', U'.', U'_', U'€', U'\u200D', U'\U0001F600' })
        EXPECT_FALSE(Text::isAlphanumeric(c)) << uint(c);
    for (const char32_t c : { U'.', U'_', U'«', U'؟', U'+', U'€', U'^', U'©', U'\U0001F600' })
        EXPECT_TRUE(Text::isPunctuationOrSymbol(c)) << uint(c);
    for (const char32_t c : { U'a', U'7', U' ', U'\u0301', U'\u200D', U'\u0640' })
        EXPECT_FALSE(Text::isPunctuationOrSymbol(c)) << uint(c);
}

TEST(Text, EditDistanceCountsCharacters)
{
    const std::vector<std::tuple<QString, QString, int>> cases {
        { "", "", 0 },
        { "abc", "", 3 },
        { "kitten", "sitting", 3 },
        { "siobhan", "shivawn", 5 },
        { "calendar", "calender", 1 },
        { "email", "emails", 1 },
        { "e\u0301a", "ea", 1 },
        { "\U0001F600x", "x", 1 },
    };
    for (const auto& [a, b, distance] : cases) {
        EXPECT_EQ(Text::editDistance(a, b), distance)
            << a.toStdString() << " / " << b.toStdString();
        EXPECT_EQ(Text::editDistance(b, a), distance);
    }
}

TEST(Text, CountsQuestionSignsOfEveryScriptAndGreekSemicolonOnlyWhenAsked)
{
    const QString signs = QStringLiteral("a? b\u061F c\uFF1F d\u037E e\u055E f\u1367");
    EXPECT_EQ(Text::questionMarkCount(signs), 6);
    EXPECT_EQ(Text::questionMarkCount(QStringLiteral("Τι κάνεις; Καλά;")), 0);
    EXPECT_EQ(Text::questionMarkCount(QStringLiteral("Τι κάνεις; Καλά;"), true), 2);
    EXPECT_EQ(Text::questionMarkCount(QStringLiteral("no question. ¿ ！")), 0);
}

TEST(IcuRegex, UsesIcuSyntaxWithUtf16Offsets)
{
    IcuRegex preamble(QStringLiteral("(?is)^\\s*(sure|okay)\\b[^\\n]{0,80}:\\s*\\n+"));
    ASSERT_TRUE(preamble.isValid());
    EXPECT_EQ(preamble.replaceFirst(QStringLiteral("Sure, here it is:\n\nHola"), QString()),
        QStringLiteral("Hola"));

    IcuRegex letters(QStringLiteral("\\p{L}+"));
    const QString text = QStringLiteral("😀 añb");
    auto match = letters.firstMatch(text);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->start(), 3); // the emoji is two UTF-16 units, then a space
    EXPECT_EQ(match->captured(), QStringLiteral("añb"));

    IcuRegex groups(QStringLiteral("(a)|(b)"));
    auto second = groups.firstMatch(QStringLiteral("b"));
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->hasGroup(1));
    EXPECT_TRUE(second->hasGroup(2));

    EXPECT_FALSE(IcuRegex(QStringLiteral("(unclosed")).isValid());
    EXPECT_FALSE(IcuRegex(QStringLiteral("(unclosed")).contains(QStringLiteral("x")));
    EXPECT_TRUE(IcuRegex(IcuRegex::escape(QStringLiteral("a.b\\E*")))
                    .matchesWhole(QStringLiteral("a.b\\E*")));
}

// Matching reads the caller's own buffer in place: offsets, empty texts and texts shared with
// other strings must behave as with a copy, and nothing is ever written back.
TEST(IcuRegex, MatchesTheCallersTextInPlace)
{
    const IcuRegex word(QStringLiteral("\\bab\\b"));
    const QString text = QStringLiteral("xab ab 😀ab");
    const QString shared = text;

    auto second = word.firstMatch(text, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->start(), 4);
    auto third = word.firstMatch(text, 5);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->start(), 9);
    EXPECT_EQ(third->captured(), QStringLiteral("ab"));
    EXPECT_FALSE(word.firstMatch(text, 10));
    EXPECT_FALSE(word.firstMatch(text, int(text.size()) + 1));
    EXPECT_EQ(word.allMatches(text).size(), 2u);

    EXPECT_EQ(word.replaceAll(shared, QStringLiteral("[$0]")), QStringLiteral("xab [ab] 😀[ab]"));
    EXPECT_EQ(word.replaceFirst(text, QString()), QStringLiteral("xab  😀ab"));
    EXPECT_EQ(text, QStringLiteral("xab ab 😀ab"));
    EXPECT_EQ(shared, text);

    const IcuRegex anything(QStringLiteral(".*"));
    EXPECT_TRUE(anything.matchesWhole(QString()));
    EXPECT_TRUE(anything.matchesWhole(QStringLiteral("")));
    EXPECT_FALSE(word.contains(QString()));
    EXPECT_EQ(word.replaceAll(QString(), QStringLiteral("x")), QString());
}

// One pattern shared by threads, as the readers' fixed patterns are: each call sees its own text.
TEST(IcuRegex, ThreadsSharingAPatternEachMatchTheirOwnText)
{
    const IcuRegex number(QStringLiteral("(\\d+)$"));
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const QString text = QStringLiteral("thread %1 call %2").arg(t).arg(i);
                const auto match = number.firstMatch(text);
                if (!match || match->captured(1) != QString::number(i)
                    || number.replaceAll(text, QStringLiteral("#"))
                        != text.chopped(QString::number(i).size()) + u'#')
                    ++wrong[std::size_t(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// A pattern that backtracks without end on hostile text gives up within its step budget.
TEST(IcuRegex, ATimeLimitEndsARunawayMatch)
{
    const QString hostile = QString(32, u'a') + u'!';
    const IcuRegex bounded(QStringLiteral("^(a+)+$"), IcuRegex::NoOptions, 5);
    EXPECT_FALSE(bounded.firstMatch(hostile));
    EXPECT_FALSE(bounded.matchesWhole(hostile));
    EXPECT_TRUE(bounded.allMatches(hostile).empty());
    EXPECT_EQ(bounded.replaceAll(hostile, QStringLiteral("x")), hostile);
    // Ordinary text still matches under the limit.
    EXPECT_TRUE(bounded.matchesWhole(QStringLiteral("aaaa")));
    EXPECT_EQ(bounded.replaceAll(QStringLiteral("aaa"), QStringLiteral("x")), QStringLiteral("x"));
}

TEST(Text, WhitespaceWordCountCountsRunsBetweenSpaces)
{
    struct Case
    {
        QString text;
        qint64 words;
    };
    const Case cases[] = {
        { QString(), 0 },
        { QStringLiteral("   "), 0 },
        { QStringLiteral("one"), 1 },
        { QStringLiteral("  two\twords\n"), 2 },
        { QStringLiteral("a\u00a0b"), 2 },
        { QStringLiteral("don't-stop, now"), 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text::whitespaceWordCount(c.text), c.words) << c.text.toStdString();
}

TEST(Text, PunctuationAndWhitespaceRuns)
{
    EXPECT_TRUE(Text::isPunctuation(U'¿'));
    EXPECT_TRUE(Text::isPunctuation(U'_'));
    EXPECT_FALSE(Text::isPunctuation(U'+')); // a symbol, not punctuation
    EXPECT_FALSE(Text::isPunctuation(U'a'));
    EXPECT_EQ(Text::splitAtWhitespace(QStringLiteral("  a\tbc\n\u00a0d ")),
        QStringList({ "a", "bc", "d" }));
    EXPECT_TRUE(Text::splitAtWhitespace(QStringLiteral("   ")).isEmpty());
}
