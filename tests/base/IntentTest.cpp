#include "base/Intent.h"

#include <gtest/gtest.h>

using namespace lumavert;

TEST(IntentCleanReply, StripsPreamblesQuotesAndSpace)
{
    struct Case
    {
        const char* reply;
        const char* source;
        const char* cleaned;
    };
    const Case cases[] = {
        { "  Hola, ¿qué tal?\n", "Hi, how are you?", "Hola, ¿qué tal?" },
        { "Sure, here's the translation:\n\nHola amigo", "Hello friend", "Hola amigo" },
        { "Here is the text:\nBonjour", "", "Bonjour" },
        { "OK:\n\nDone", "Finish it", "Done" },
        // The preamble line needs a colon and a line break after it.
        { "Sure, I can come tomorrow.", "Sure, I can come tomorrow.",
            "Sure, I can come tomorrow." },
        { "Okay: fine", "", "Okay: fine" },
        // The source itself starts that way, so the line is content.
        { "Here's the plan:\nfirst we eat", "Here's the plan:\nfirst we eat",
            "Here's the plan:\nfirst we eat" },
        // One pair of quotes, straight or curly, matching kinds only.
        { "\"Hola\"", "Hi", "Hola" },
        { "\u201C Hola \u201D", "Hi", "Hola" },
        { "\"\"Hola\"\"", "Hi", "\"Hola\"" },
        { "\u201CHola\"", "Hi", "\u201CHola\"" },
        { "\"", "", "\"" },
        { "Certainly! Here it is:\n\"Ciao\"", "Hello", "Ciao" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Intent::cleanReply(QString::fromUtf8(c.reply), QString::fromUtf8(c.source)),
            QString::fromUtf8(c.cleaned))
            << c.reply;
    }
}

TEST(IntentCleanReply, APreambleLongerThanOneLineIsNotAPreamble)
{
    const QString reply
        = QStringLiteral("Sure ") + QString(81, QLatin1Char('x')) + QStringLiteral(":\nbody");
    EXPECT_EQ(Intent::cleanReply(reply, {}), reply);
    const QString shorter
        = QStringLiteral("Sure ") + QString(79, QLatin1Char('x')) + QStringLiteral(":\nbody");
    EXPECT_EQ(Intent::cleanReply(shorter, {}), QStringLiteral("body"));
}

TEST(IntentVerdict, ReadsTheTaggedVerdict)
{
    using Verdict = Intent::Verdict;
    struct Case
    {
        const char* reply;
        Verdict expected;
    };
    const Case cases[] = {
        { "<edit>Hello there</edit>", Verdict::edit("Hello there") },
        { "<insert></insert>", Verdict::insert() },
        { "<insert>ignored</insert> <edit>x</edit>", Verdict::insert() },
        { "<edit>  \n </edit>", Verdict::insert() },
        { "<edit>I'm sorry, I can't do that.</edit>", Verdict::insert() },
        { "<edit>- Unfortunately I cannot</edit>", Verdict::insert() },
        { "<edit>Never closed\nsecond line", Verdict::edit("Never closed\nsecond line") },
        { "<EDIT>upper</EDIT>", Verdict::insert() },
        { "Here you go: <edit>found</edit> trailing", Verdict::edit("found") },
        { "<edit>Sure, here it is:\n\n\"Clean\"</edit>", Verdict::edit("Clean") },
        { "<edit>one</insert>", Verdict::edit("one") },
        { "no tags at all", Verdict::insert() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Intent::parseVerdict(QString::fromUtf8(c.reply)), c.expected) << c.reply;
}

TEST(IntentEditCommand, DecidesWhetherSpokenWordsCanBeACommand)
{
    const QString existing = "Some text";
    const QString twentyOne = " one two three four five six seven eight nine ten eleven "
                              "twelve thirteen fourteen fifteen sixteen seventeen eighteen "
                              "nineteen twenty";
    struct Case
    {
        QString spoken;
        std::optional<QString> existing;
        bool expected;
    };
    const Case cases[] = {
        { "banana split now", existing, true },
        { "banana split now", std::nullopt, false },
        { "banana split now", QString(" \n "), false },
        { "make it shorter", QString(4001, QChar('a')), false },
        { "make it shorter", QString(4000, QChar('a')), true },
        { "  \n", existing, false },
        { "please translate" + twentyOne, existing, true },
        { "Shorten" + twentyOne, existing, true },
        { "banana" + twentyOne, existing, false },
        { "add a" + twentyOne, existing, true },
        { "additionally" + twentyOne, existing, false },
        { "summarize" + twentyOne, existing, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Intent::isEditCommand(c.spoken, c.existing), c.expected)
            << c.spoken.toStdString();

    EXPECT_TRUE(Intent::startsLikeEditCommand("  Please rewrite this"));
    EXPECT_FALSE(Intent::startsLikeEditCommand("makeshift plans"));
    EXPECT_TRUE(Intent::isLongDictation("banana" + twentyOne));
    EXPECT_FALSE(Intent::isLongDictation("fix" + twentyOne));
    EXPECT_FALSE(Intent::isLongDictation("banana split"));
}

TEST(IntentWords, SplitsAtNonLettersAndComparesWordSets)
{
    EXPECT_EQ(Intent::words(QString::fromUtf8("Here's the plan—v2, café!")),
        QStringList({ "Here", "s", "the", "plan", "v2", QString::fromUtf8("café") }));
    EXPECT_EQ(Intent::words(" ... "), QStringList());
    EXPECT_TRUE(Intent::mostlySameWords("here is the text", "here is the rewritten text"));
    EXPECT_TRUE(Intent::mostlySameWords("a b c d", "a b"));
    EXPECT_FALSE(Intent::mostlySameWords("a b c d", "a"));
    EXPECT_FALSE(Intent::mostlySameWords("", "anything"));
}
