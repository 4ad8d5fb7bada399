#include "core/writing/ReferenceMatch.h"

#include <gtest/gtest.h>

using namespace lumavert;
using ReferenceMatch::Range;

struct LocateCase
{
    const char* name;
    QString passage;
    QString text;
    std::optional<Range> expected;
};

TEST(ReferenceMatch, Locate)
{
    const QString nbsp(QChar(0x00A0));
    const QString emoji = QString::fromUtf8("😀");
    const std::vector<LocateCase> cases {
        { "oneCharacter", "a", "a b a", std::nullopt },
        { "oneCharacterAfterTrim", "  a \n", "a b a", std::nullopt },
        { "emptyText", "ab", "", std::nullopt },
        // The exact hit wins over an earlier one that differs only in case.
        { "exactBeatsEarlierCaseless", "Hello", "hello Hello", Range { 6, 5 } },
        { "caseless", "HELLO world", "Say hello World.", Range { 4, 11 } },
        { "accents", "cafe creme", QString::fromUtf8("Un Café Crème, svp"), Range { 3, 10 } },
        // Decomposed accents in the text: the range covers the combining marks.
        { "decomposed", "CAFE", QString::fromUtf8("xcafe\u0301!"), Range { 1, 5 } },
        { "trimmedPassage", "  quick brown \n", "The quick brown fox", Range { 4, 11 } },
        { "lineBreakAndNoBreakSpaces", "quick brown fox",
            "The quick\n" + nbsp + nbsp + "brown fox.", Range { 4, 17 } },
        { "tabCollapses", "a b c", "xa\tb   c", Range { 1, 7 } },
        { "formFeedDoesNot", "ab cd", QString::fromUtf8("ab\fcd"), std::nullopt },
        { "emojiBeforeCountsTwoUnits", "world", emoji + " world", Range { 3, 5 } },
        { "emojiBeforeLoose", "big  world", emoji + " big\nworld", Range { 3, 9 } },
        // An emoji in the passage is found only by the exact and caseless searches.
        { "emojiInPassageExact", "hi " + emoji, "say hi " + emoji, Range { 4, 5 } },
        { "emojiInPassageNotLoose", "hi  " + emoji, "say hi\n" + emoji, std::nullopt },
        { "missing", "nothing here", "Some other text", std::nullopt },
    };
    for (const LocateCase& c : cases)
        EXPECT_EQ(ReferenceMatch::locate(c.passage, c.text), c.expected) << c.name;
}

TEST(ReferenceMatch, SpaceSetAndCollapse)
{
    for (char32_t c : { 0x09u, 0x0Au, 0x0Du, 0x20u, 0xA0u, 0x2000u, 0x2007u, 0x200Au, 0x202Fu })
        EXPECT_TRUE(ReferenceMatch::isSpace(c)) << std::hex << uint32_t(c);
    for (char32_t c : { 0x0Bu, 0x0Cu, 0x85u, 0x2028u, 0x2029u, 0x205Fu, 0x3000u, 0x200Bu })
        EXPECT_FALSE(ReferenceMatch::isSpace(c)) << std::hex << uint32_t(c);

    EXPECT_EQ(ReferenceMatch::collapseSpaces(" a \t\n b  c "), "a b c");
    EXPECT_EQ(ReferenceMatch::collapseSpaces(" \t\n "), "");
    EXPECT_EQ(ReferenceMatch::collapseSpaces(QString::fromUtf8("a\u3000b")),
        QString::fromUtf8("a\u3000b"));
}

TEST(ReferenceMatch, LooseRangeLeavesOutsideSpacesAlone)
{
    EXPECT_EQ(ReferenceMatch::looseRange("b c", "a   b \n c   d"), (Range { 4, 5 }));
    EXPECT_EQ(ReferenceMatch::looseRange("B C", "b c"), (Range { 0, 3 }));
    EXPECT_EQ(ReferenceMatch::looseRange("x", "a b"), std::nullopt);
}
