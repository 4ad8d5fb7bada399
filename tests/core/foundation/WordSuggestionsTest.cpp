#include "core/foundation/WordSuggestions.h"

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

// A small stand-in for the spell checker.
bool isOrdinary(const QString& word)
{
    static const QSet<QString> words { "the", "a", "and", "to", "we", "met", "at", "with", "call",
        "today", "then", "new", "york", "it", "is", "i", "me", "ask", "about", "bring", "alice",
        "smith", "john", "review", "send", "team", "office", "maybe", "check" };
    return words.contains(word.toLower());
}

QStringList suggest(const std::optional<QString>& name, const QStringList& texts,
    const QStringList& attendees = {}, const QSet<QString>& exclusions = {}, int limit = 12)
{
    return WordSuggestions::suggest(name, texts, attendees, exclusions, isOrdinary, limit);
}

} // namespace

TEST(WordSuggestions, PhrasesOfAText)
{
    struct Case
    {
        const char* text;
        QStringList phrases;
    };
    const Case cases[] = {
        { "We met Kelbrin today.", { "Kelbrin" } },
        { "Call Kelbrin's team and Kelbrin’s office", { "Kelbrin", "Kelbrin" } },
        // A familiar capitalised word may continue a phrase in mid-sentence.
        { "we use Quillfen Review daily", { "Quillfen Review" } },
        { "we use Quillfen, Review daily", { "Quillfen" } },
        // ...but never start one: the article stays out.
        { "we met The Orlena team", { "Orlena" } },
        { "The Orlena team", { "Orlena" } },
        // At the start of a sentence a familiar capitalised word ends the run.
        { "Ask Orlena. Then Review it", { "Orlena" } },
        { "I met Tavyn", { "Tavyn" } },
        { "bring Tavyn I think", { "Tavyn" } },
        { "the zorblax is odd", {} },
        { "we run iPhonex builds", { "iPhonex" } },
        { "about (Zorblax) today", { "Zorblax" } },
        { "call X today and 42 times", {} },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordSuggestions::phrases(QString::fromUtf8(c.text), isOrdinary), c.phrases)
            << c.text;
}

TEST(WordSuggestions, TheNameComesFirstThenRepeatedPhrases)
{
    EXPECT_EQ(suggest("  Sam Ortiga \n", {}), QStringList { "Sam Ortiga" });
    EXPECT_TRUE(suggest("S", {}).isEmpty());
    EXPECT_TRUE(suggest(std::nullopt, {}).isEmpty());

    const QStringList texts {
        "We met Kelbrin today. Kelbrin is great.", // twice in one text
        "Quillfen shipped",
        "send it to Quillfen", // twice over two texts
        "Zorblax once",
        "ask zorblax", // lower-case only never counts
        "ask Tavyn",
        "ask TAVYN", // tallied once, in its first form
        "Ortiga said hi",
        "bring Ortiga", // a word of the user's own name
        "check iPhonex",
        "check iPhonex",
    };
    EXPECT_EQ(suggest("Sam Ortiga", texts),
        (QStringList { "Sam Ortiga", "Kelbrin", "Quillfen", "Tavyn", "iPhonex" }));
}

TEST(WordSuggestions, TalliesSortByCountThenFirstSeen)
{
    const QStringList texts { "ask Alpha", "ask Bravo", "ask Bravo", "ask Charlie", "ask Charlie",
        "ask Charlie", "ask Alpha", "ask Delta", "ask Delta", "ask Bravo" };
    EXPECT_EQ(suggest(std::nullopt, texts), (QStringList { "Bravo", "Charlie", "Alpha", "Delta" }));

    std::vector<WordSuggestions::Tally> tallies { { "a", 2, 0 }, { "b", 3, 1 }, { "c", 2, 2 },
        { "d", 3, 3 } };
    WordSuggestions::sortTallies(tallies);
    QStringList order;
    for (const auto& tally : tallies)
        order << tally.phrase;
    EXPECT_EQ(order, (QStringList { "b", "d", "a", "c" }));
}

TEST(WordSuggestions, AttendeesExclusionsAndTheLimit)
{
    const QStringList attendees { "Alice Smith", "Alice Zbrowski", " J ", "john smith",
        "Priya Venkataraman" };
    EXPECT_EQ(suggest(std::nullopt, {}, attendees),
        (QStringList { "Alice Zbrowski", "Priya Venkataraman" }));

    // Excluded and already-seen forms are skipped in any capitalisation.
    EXPECT_EQ(suggest("Priya Venkataraman", { "ask Kelbrin", "ask kelbrin", "ask KELBRIN" },
                  attendees, { "ALICE ZBROWSKI" }),
        (QStringList { "Priya Venkataraman", "Kelbrin" }));

    EXPECT_EQ(suggest("Sam Ortiga", { "ask Kelbrin", "ask Kelbrin" }, attendees, {}, 2),
        (QStringList { "Sam Ortiga", "Kelbrin" }));
}

TEST(WordSuggestions, AddAndFlushHelpers)
{
    QStringList list;
    QSet<QString> seen { "taken" };
    WordSuggestions::addSuggestion("Taken", list, 3, seen);
    WordSuggestions::addSuggestion("One", list, 3, seen);
    WordSuggestions::addSuggestion("ONE", list, 3, seen);
    EXPECT_EQ(list, QStringList { "One" });
    EXPECT_TRUE(seen.contains("one"));

    WordSuggestions::Run run { { "Quillfen", true }, { "Review", false } };
    WordSuggestions::flushPhrase(run, list);
    EXPECT_TRUE(run.empty());
    run = { { "Review", false } };
    WordSuggestions::flushPhrase(run, list);
    EXPECT_TRUE(run.empty());
    EXPECT_EQ(list, (QStringList { "One", "Quillfen Review" }));
}
