#include "core/finishing/ScreenNames.h"

#include <gtest/gtest.h>

using namespace lumavert;
using namespace lumavert::ContextHints;

namespace {

const IsKnown nothingKnown = [](const QString&) { return false; };

QStringList list(std::initializer_list<const char*> words)
{
    QStringList result;
    for (const char* word : words)
        result.append(QString::fromUtf8(word));
    return result;
}

} // namespace

TEST(ScreenNames, Tokenizing)
{
    const std::vector<Token> tokens = tokenize(QStringLiteral("Jean-Luc's -x James'. 3\u00bd?"));
    const std::vector<Token> expected {
        { Token::Kind::word, QStringLiteral("Jean-Luc's") },
        { Token::Kind::separator, QStringLiteral(" ") },
        { Token::Kind::separator, QStringLiteral("-") },
        { Token::Kind::word, QStringLiteral("x") },
        { Token::Kind::separator, QStringLiteral(" ") },
        { Token::Kind::word, QStringLiteral("James'") },
        { Token::Kind::breakSentence, QStringLiteral(".") },
        { Token::Kind::separator, QStringLiteral(" ") },
        { Token::Kind::word, QStringLiteral("3\u00bd") },
        { Token::Kind::breakSentence, QStringLiteral("?") },
    };
    EXPECT_EQ(tokens, expected);
}

TEST(ScreenNames, NameTest)
{
    struct Case
    {
        const char* word;
        const char* userName;
        bool passes;
    };
    const Case cases[] = {
        { "Anna", "", true },
        { "NASA", "", false },
        { "Jan", "", false },
        { "May", "", true },
        { "A-Team", "", false },
        { "Jean-Luc", "", true },
        { "Bo", "", false },
        { "anna", "", false },
        { "Jdoe", "jdoe", false },
        { "Jdoe", "", true },
        { "Zo\u00eb", "", true },
        { "R2D2x", "", false },
        { "\u0410\u043d\u043d\u0430", "", false },
        { "'Tomasz'", "", true },
        { "Abcdefghijabcdefghijabcdefghija", "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            isNameCandidate(QString::fromUtf8(c.word), QString::fromUtf8(c.userName)), c.passes)
            << c.word;
}

TEST(ScreenNames, NamesInText)
{
    struct Case
    {
        const char* text;
        bool closestToEnd;
        QStringList names;
    };
    const Case cases[] = {
        { "Met Anna and Tomasz today.", false, list({ "Anna", "Tomasz" }) },
        { "Anna came.", false, {} },
        { "password: Hunter", false, {} },
        { "token = \u201cZephyrine\u201d", false, {} },
        { "password is Hunter", false, list({ "Hunter" }) },
        { "monkey: Zelda", false, {} },
        { "the key, Zelda", false, list({ "Zelda" }) },
        { "Call NASA and Jan or May", false, list({ "May" }) },
        { "Ask Anna, then Cyril.", true, list({ "Cyril", "Anna" }) },
        { "Ask Anna, then Cyril, then Anna.", true, list({ "Anna", "Cyril" }) },
        { "Ask Anna, then Cyril.", false, list({ "Anna", "Cyril" }) },
        { "Ask Anna, then Cyril, then Anna.", false, list({ "Anna", "Cyril" }) },
        { "Met Tomasz\u2019s team", false, list({ "Tomasz\u2019s" }) },
        { "we met Anna. Zelda said hi\nCyril wrote", false, list({ "Anna" }) },
        { "see the Inbox and Slack with Anna", false, list({ "Anna" }) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(QString::fromUtf8(c.text), {}, c.closestToEnd, nothingKnown), c.names)
            << c.text;

    const IsKnown knowsHunter = [](const QString& w) { return w == QStringLiteral("Hunter"); };
    EXPECT_EQ(
        names(QStringLiteral("ask Hunter and Zelda"), {}, false, knowsHunter), list({ "Zelda" }));
    EXPECT_EQ(
        names(QStringLiteral("ask Jdoe and Zelda"), QStringLiteral("jdoe"), false, nothingKnown),
        list({ "Zelda" }));
}

TEST(ScreenNames, TitleNamesAndPossessives)
{
    EXPECT_EQ(
        titleNames(QStringLiteral("Tomasz\u2019s notes"), {}, nothingKnown), list({ "Tomasz" }));
    EXPECT_EQ(titleNames(QStringLiteral("O\u2019Brien report"), {}, nothingKnown), QStringList {});
    EXPECT_EQ(
        titleNames(QStringLiteral("Zelda \u2014 Inbox"), {}, nothingKnown), list({ "Zelda" }));
    EXPECT_EQ(stripPossessives(list({ "Anna's", "James'", "Cyril", "ANNA\u2019S" })),
        list({ "Anna", "Cyril", "ANNA" }));
}

TEST(ScreenNames, EmailNames)
{
    struct Case
    {
        const char* text;
        QStringList names;
    };
    const Case cases[] = {
        { "From: <anna.lee@example.com>", list({ "Anna", "Lee" }) },
        { "j.doe@example.com", list({ "Doe" }) },
        { "jose2@example.com", {} },
        { "no address here", {} },
        { "(ANNA_SMITH@x.org), anna+news@x.org; \"bo-zelda\"@x.org",
            list({ "Anna", "Smith", "News" }) },
        { "jdoe.kowalski@x.org", list({ "Kowalski" }) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            emailNames(QString::fromUtf8(c.text), QStringLiteral("jdoe"), nothingKnown), c.names)
            << c.text;
}

TEST(ScreenNames, WindowNamesSkipTheUserAndGluedAddresses)
{
    const QStringList lines { QStringLiteral("  "), QStringLiteral("Anna Schmidt"),
        QStringLiteral("annaschmidt@example.com"), QStringLiteral("John Doe"),
        QStringLiteral("Hello, I saw Zelda and Cyril at the lake yesterday. Then we left."),
        QStringLiteral("DOE wrote to Quentin") };
    EXPECT_EQ(
        windowNames(lines, QStringLiteral("jdoe"), QStringLiteral("John Doe"), 40, nothingKnown),
        list({ "Anna", "Schmidt", "Zelda", "Cyril", "Quentin" }));
    EXPECT_EQ(windowNames(lines, {}, QStringLiteral("John Doe"), 2, nothingKnown),
        list({ "Anna", "Schmidt" }));
    EXPECT_EQ(windowNames({ QStringLiteral("annaschmidt@example.com"), QStringLiteral("Zelda") },
                  {}, {}, 40, nothingKnown),
        list({ "Annaschmidt", "Zelda" }))
        << "a name from an address stays when none of its parts was found";
}

TEST(ScreenNames, WindowHintsKeepWhoNamesOutOfTheOtherList)
{
    const std::vector<WindowFragment> fragments {
        { QStringLiteral("Zelda Quist"), true },
        { QStringLiteral("Inbox"), true },
        { QStringLiteral("Hi, we asked ZELDA and Cyril about Tomasz\u2019s plan."), false },
        { QStringLiteral("Reply to zelda Quist, cc Marek"), false },
    };
    const WindowHints hints = windowHints(fragments, {}, QStringLiteral("Pat Smith"), nothingKnown);
    EXPECT_EQ(hints.who, list({ "Zelda", "Quist" }));
    EXPECT_EQ(hints.other, list({ "Cyril", "Tomasz", "Marek" }));
}
