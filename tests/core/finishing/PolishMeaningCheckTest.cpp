#include "core/finishing/PolishMeaningCheck.h"

#include <gtest/gtest.h>

using namespace lumavert;

TEST(PolishMeaningCheck, KeepsOrLosesTheMeaning)
{
    struct Case
    {
        const char* name;
        QString input;
        QString edited;
        bool hasVoice;
        bool keeps;
    };
    const Case cases[] = {
        { "contraction spelled out", "i dont think we can make it tomorrow",
            "I don't think we can make it tomorrow.", false, true },
        { "curly apostrophe", "we won't be there", "We won\u2019t be there.", false, true },
        { "negation removed", "i dont think we can make it tomorrow",
            "I think we can make it tomorrow.", false, false },
        { "modal changed", "i dont think we can make it tomorrow",
            "I don't think we could make it tomorrow.", false, false },
        { "time word changed", "we can meet tomorrow to talk about the plan",
            "We can meet on Monday to talk about the plan.", false, false },
        { "digit for number word", "we need three more chairs for the room",
            "We need 3 more chairs for the room.", false, true },
        { "thirteen is not in the table", "we need thirteen more chairs for the room",
            "We need 13 more chairs for the room.", false, false },
        { "thanks added", "send me the file when you can", "Send me the file when you can. Thanks!",
            false, false },
        { "thanks spoken", "thanks send me the file when you can",
            "Thanks, send me the file when you can!", false, true },
        { "question mark added", "you are coming to dinner", "You are coming to dinner?", false,
            false },
        { "question mark dropped", "are you coming to dinner?", "You are coming to dinner.", false,
            false },
        { "one word becomes three", "ok", "OK, sounds good", false, false },
        { "no input words", "...", "Okay.", false, false },
        { "name added", "tell the team the build is ready",
            "Tell the team the build is ready, Sarah.", false, false },
        { "name spoken", "tell sarah the build is ready", "Tell Sarah the build is ready.", false,
            true },
        { "at all with the voice: content lost", "I am not coming at all", "I'm not coming", true,
            false },
        { "at all without the voice", "I am not coming at all", "I'm not coming", false, false },
        { "pronoun dropped", "we will send it today", "Will send it today.", false, false },
        { "pronoun dropped with the voice", "we will send it today", "Will send it today.", true,
            true },
        { "shorthand expanded", "u r gonna love it tmrw", "You are going to love it tomorrow.",
            false, true },
        { "sentence mostly rewritten", "the deploy failed because the database migration timed out",
            "The release broke since the schema update stalled.", false, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Finishing::keepsMeaning(c.edited, c.input, c.hasVoice), c.keeps) << c.name;
}

TEST(PolishMeaningCheck, TwoLostWordsCountAgainstTheTotal)
{
    // A sentence of two content words may lose both; only the 0.75 total counts them.
    EXPECT_TRUE(Finishing::keepsMeaning(
        QStringLiteral("repair signin. ship build release notes today tell ops team"),
        QStringLiteral("fix login. ship build release notes today tell ops team"), false));
    EXPECT_FALSE(
        Finishing::keepsMeaning(QStringLiteral("repair signin. ship build release notes today"),
            QStringLiteral("fix login. ship build release notes today"), false));
}

TEST(PolishMeaningCheck, MeaningWords)
{
    struct Case
    {
        QString text;
        QStringList words;
    };
    const Case cases[] = {
        { "I can't, won't, shan't", { "i", "can", "not", "will", "not", "shall", "not" } },
        { "Don't! They'll we're I've I'm",
            { "do", "not", "they", "will", "we", "are", "i", "have", "i", "am" } },
        { "John's 'quoted' he'd", { "john", "quoted", "he" } },
        { "im gonna cannot", { "i", "am", "going", "to", "can", "not" } },
        { "twenty one hundred", { "20", "1", "100" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Finishing::meaningWords(c.text), c.words) << c.text.toStdString();
}

TEST(PolishMeaningCheck, WordListHelpers)
{
    const QStringList words { "i", "am", "at", "all", "at", "home", "all", "at" };
    EXPECT_EQ(Finishing::droppingAtAll(words, true),
        QStringList({ "i", "am", "at", "home", "all", "at" }));
    EXPECT_EQ(Finishing::droppingAtAll(words, false), words);
    EXPECT_EQ(Finishing::numbers({ "20", "3", "x1", "100" }), QStringList({ "100", "20", "3" }));
    EXPECT_EQ(Finishing::countOf({ "not", "no", "yes", "not" }, Finishing::negations()), 3);
    const QHash<QString, int> counts { { "can", 2 }, { "will", 1 } };
    EXPECT_EQ(Finishing::wordCounts({ "can", "will", "go", "can" }, Finishing::modals()), counts);
}
