#include "core/meetings/SpeakerNaming.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace lumavert;
using SpeakerNaming::Clue;
using SpeakerNaming::Kind;
using SpeakerNaming::Result;

namespace {

using Segments = std::vector<Meeting::Segment>;

// A call in which Nelia, Ali and José are spoken of; "Bo Chan" stands as a named label.
const Segments kCall {
    { "Speaker 1", "Hi, I'm Nelia. Ali, what do you think?", 0.0 },
    { "Speaker 2", "Sounds good to me, and Jos\u00e9 agrees.", 4.0 },
    { "Speaker 3", "Let me ask Nelia later.", 8.0 },
    { "Bo Chan", "Bo here.", 9.0 },
    { "You", "Thanks all.", 12.0 },
};

} // namespace

TEST(SpeakerNaming, GenericLabelsAndPrompt)
{
    EXPECT_FALSE(SpeakerNaming::hasGenericLabels({ { "You", "a", {} }, { "Ann", "b", {} } }));
    EXPECT_TRUE(SpeakerNaming::hasGenericLabels({ { "Speaker", "a", {} } }));
    EXPECT_FALSE(SpeakerNaming::hasGenericLabels({}));

    const Segments two { { "Speaker 1", "Hi", {} }, { "Speaker 2", "Hello", {} } };
    const QString bare = SpeakerNaming::prompt(two, {});
    EXPECT_TRUE(bare.startsWith("Who is each voice in this transcript?"));
    EXPECT_TRUE(bare.endsWith("return an empty list.\n\nSpeaker 1: Hi\nSpeaker 2: Hello"));
    EXPECT_TRUE(bare.contains(u"\"\u0639\u0644\u06cc\u200c\u0627\u0645\""_qs));

    const QString listed = SpeakerNaming::prompt(two, { "Ann Lee", "Bo" });
    EXPECT_TRUE(listed.contains(
        "return an empty list.\n\nThese people are on this call or were invited: Ann Lee, Bo. When "
        "a clue's name"));
    EXPECT_TRUE(listed.endsWith("in the transcript.\nSpeaker 1: Hi\nSpeaker 2: Hello"));

    const QJsonObject clue = SpeakerNaming::schema()["properties"]["clues"]["items"].toObject();
    EXPECT_EQ(clue["properties"]["kind"]["enum"].toArray(),
        (QJsonArray {
            "introduces_self", "introduced", "answers_to_name", "called_by_name", "not_them" }));
    EXPECT_EQ(clue["required"].toArray(), (QJsonArray { "label", "name", "kind" }));
    EXPECT_EQ(SpeakerNaming::thinking(), "low");
}

TEST(SpeakerNaming, Parse)
{
    EXPECT_FALSE(SpeakerNaming::parse("not json"));
    EXPECT_FALSE(SpeakerNaming::parse("{}"));
    EXPECT_FALSE(SpeakerNaming::parse(R"({"clues":{}})"));
    EXPECT_FALSE(SpeakerNaming::parse(R"({"clues":["x"]})"));
    EXPECT_EQ(SpeakerNaming::parse(R"({"clues":[]})"), std::vector<Clue> {});
    EXPECT_EQ(SpeakerNaming::parse(
                  R"({"clues":[{"label":"Speaker 1","name":" Nelia\n","kind":"introduces_self"},)"
                  R"({"label":"Speaker 2","name":"Ali","kind":"named"},)"
                  R"({"label":"Speaker 2","name":" \t","kind":"introduced"},)"
                  R"({"label":"Speaker 3","name":"Ali","kind":"not_them"}]})"),
        (std::vector<Clue> { { "Speaker 1", "Nelia", Kind::introducesSelf },
            { "Speaker 3", "Ali", Kind::notThem } }));
    for (Kind kind : SpeakerNaming::allKinds())
        EXPECT_EQ(SpeakerNaming::kindFromWire(SpeakerNaming::wireValue(kind)), kind);
    EXPECT_FALSE(SpeakerNaming::kindFromWire("Introduced"));
}

TEST(SpeakerNaming, Tally)
{
    struct Case
    {
        const char* name;
        std::vector<Clue> clues;
        QStringList people;
        Result expected;
    };
    const Case cases[] = {
        { "a self-introduction is sure", { { "Speaker 1", "Nelia", Kind::introducesSelf } }, {},
            { { { "Speaker 1", "Nelia" } }, {} } },
        { "one answer is sure for a listed person", { { "Speaker 2", "ali", Kind::answersToName } },
            { "Ali Rezaei", "Nelia" }, { { { "Speaker 2", "Ali Rezaei" } }, {} } },
        { "one answer is a guess for an unlisted name",
            { { "Speaker 2", "Ali", Kind::answersToName } }, {},
            { {}, { { "Speaker 2", "Ali" } } } },
        { "two answers are sure",
            { { "Speaker 2", "Ali", Kind::answersToName },
                { "Speaker 2", "Ali", Kind::answersToName } },
            {}, { { { "Speaker 2", "Ali" } }, {} } },
        { "called by name alone is only a guess",
            { { "Speaker 2", "Ali", Kind::calledByName },
                { "Speaker 2", "Ali", Kind::calledByName },
                { "Speaker 2", "Ali", Kind::calledByName } },
            {}, { {}, { { "Speaker 2", "Ali" } } } },
        { "not them removes the name whatever else",
            { { "Speaker 3", "Nelia", Kind::introducesSelf },
                { "Speaker 3", "Nelia", Kind::notThem } },
            {}, {} },
        { "a tie between two names gives nothing",
            { { "Speaker 2", "Ali", Kind::answersToName },
                { "Speaker 2", "Nelia", Kind::calledByName },
                { "Speaker 2", "Nelia", Kind::calledByName } },
            {}, {} },
        { "the higher of two names is a guess",
            { { "Speaker 2", "Ali", Kind::introduced },
                { "Speaker 2", "Nelia", Kind::calledByName } },
            {}, { {}, { { "Speaker 2", "Ali" } } } },
        { "two labels introduced under one name both get nothing",
            { { "Speaker 1", "Nelia", Kind::introducesSelf },
                { "Speaker 2", "Nelia", Kind::introduced } },
            {}, {} },
        { "a sure pick against a weaker one of the same name is only a guess",
            { { "Speaker 1", "Nelia", Kind::introducesSelf },
                { "Speaker 2", "Nelia", Kind::calledByName } },
            {}, { {}, { { "Speaker 1", "Nelia" } } } },
        { "a name never said nor listed is ignored",
            { { "Speaker 1", "Zara", Kind::introducesSelf } }, {}, {} },
        { "a listed name counts though never said",
            { { "Speaker 1", "Zara Khan", Kind::introducesSelf } }, { "Zara Khan" },
            { { { "Speaker 1", "Zara Khan" } }, {} } },
        { "said ignoring case and accents, inside a longer word too",
            { { "Speaker 2", "JOSE", Kind::introducesSelf },
                { "Speaker 1", "neli", Kind::introducesSelf } },
            {}, { { { "Speaker 2", "JOSE" }, { "Speaker 1", "neli" } }, {} } },
        { "clues about You, a named label or a missing label are dropped",
            { { "You", "Ali", Kind::introducesSelf }, { "Bo Chan", "Ali", Kind::introducesSelf },
                { "Speaker 9", "Ali", Kind::introducesSelf } },
            {}, {} },
        { "a name already shown as a label, or a word of one, is dropped",
            { { "Speaker 1", "bo", Kind::introducesSelf },
                { "Speaker 2", "Bo Chan", Kind::introducesSelf } },
            {}, {} },
        { "a first name of two listed people stays as written",
            { { "Speaker 2", "Ali", Kind::answersToName } }, { "Ali Rezaei", "Ali Karimi" },
            { {}, { { "Speaker 2", "Ali" } } } },
        // A listed person is one tally under whatever form the clues use.
        { "clues for one person in two forms add up",
            { { "Speaker 2", "Ali", Kind::calledByName },
                { "Speaker 2", "Ali Rezaei", Kind::answersToName } },
            { "Ali Rezaei" }, { { { "Speaker 2", "Ali Rezaei" } }, {} } },
        { "two forms of one person on two voices conflict",
            { { "Speaker 1", "Ali", Kind::introducesSelf },
                { "Speaker 2", "Ali Rezaei", Kind::introduced } },
            { "Ali Rezaei" }, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpeakerNaming::tally(c.clues, kCall, c.people), c.expected) << c.name;
    EXPECT_EQ(SpeakerNaming::tally({}, kCall, {}), Result {});
}

TEST(SpeakerNaming, RenameChangesOnlyTheMappedLabels)
{
    const Segments renamed = SpeakerNaming::rename(kCall, { { "Speaker 1", "Nelia" } });
    ASSERT_EQ(renamed.size(), kCall.size());
    EXPECT_EQ(renamed[0], (Meeting::Segment { "Nelia", kCall[0].text, 0.0 }));
    for (std::size_t i = 1; i < kCall.size(); ++i)
        EXPECT_EQ(renamed[i], kCall[i]);
}
