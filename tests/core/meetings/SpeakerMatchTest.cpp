#include "core/meetings/SpeakerMatch.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

// Pieces from "label: text" lines; an empty list is a piece without segments.
std::vector<MeetingPiece> piecesOf(const std::vector<QStringList>& labels)
{
    std::vector<MeetingPiece> pieces;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        MeetingPiece piece;
        piece.index = qint64(i);
        piece.start = double(i) * 300;
        piece.duration = 300;
        int n = 0;
        for (const QString& label : labels[i])
            piece.segments.push_back({ label, QStringLiteral("line %1").arg(++n), double(n) });
        pieces.push_back(piece);
    }
    return pieces;
}

std::vector<QStringList> labelsOf(const std::vector<MeetingPiece>& pieces)
{
    std::vector<QStringList> out;
    for (const MeetingPiece& piece : pieces) {
        QStringList labels;
        for (const Meeting::Segment& segment : piece.segments)
            labels << segment.speaker;
        out.push_back(labels);
    }
    return out;
}

} // namespace

TEST(SpeakerMatch, GenericLabels)
{
    for (const char* label : { "Speaker", "Speaker 1", "Speaker 12" })
        EXPECT_TRUE(SpeakerMatch::isGeneric(label)) << label;
    for (const char* label : { "speaker 1", "Speaker 1a", "Speaker  1", "Speaker1", " Speaker",
             "Speaker 1\n", "You", "Ann" })
        EXPECT_FALSE(SpeakerMatch::isGeneric(label)) << label;
}

TEST(SpeakerMatch, IsNeeded)
{
    const QSet<QString> known { "Ann", u"Jos\u00e9"_qs };
    struct Case
    {
        const char* name;
        std::vector<QStringList> labels;
        bool withoutNames;
        bool withNames;
    };
    const Case cases[] = {
        { "one piece with segments", { { "Speaker 1", "Speaker 2" }, {} }, false, false },
        { "one label throughout", { { "Speaker 1" }, { "Speaker 1" } }, false, false },
        { "two labels over two pieces", { { "Speaker 1" }, { "Speaker 2" } }, true, true },
        { "You counts only without names", { { "You" }, { "Speaker 1" } }, true, false },
        { "only You and known names", { { "You", "Ann" }, { u"Jose\u0301"_qs } }, true, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpeakerMatch::isNeeded(piecesOf(c.labels)), c.withoutNames) << c.name;
        EXPECT_EQ(SpeakerMatch::isNeeded(piecesOf(c.labels), known), c.withNames) << c.name;
    }
}

TEST(SpeakerMatch, PromptLeavesOutEmptyPieces)
{
    const auto pieces = piecesOf({ { "Speaker 1", "Speaker 2" }, {}, { "Speaker 1" } });
    const QString prompt = SpeakerMatch::prompt(pieces);
    EXPECT_TRUE(prompt.startsWith("This meeting transcript was made in parts"));
    EXPECT_TRUE(prompt.endsWith(
        "Speaker 1: line 1\nSpeaker 2: line 2\n\nPart 2:\nSpeaker 1: line 1", Qt::CaseSensitive));
    EXPECT_TRUE(prompt.contains("\n\nPart 0:\nSpeaker 1: line 1\n"));
    EXPECT_FALSE(prompt.contains("Part 1:"));
    // The opening: 653 characters ending in an empty line.
    EXPECT_EQ(prompt.indexOf("Part 0:"), 653);

    const QJsonObject schema = SpeakerMatch::schema();
    const QJsonObject part
        = schema["properties"]["parts"]["items"].toObject()["properties"].toObject();
    EXPECT_EQ(part["part"]["type"], "INTEGER");
    EXPECT_EQ(part["labels"]["items"]["required"].toArray(), (QJsonArray { "label", "person" }));
    EXPECT_EQ(schema["required"].toArray(), QJsonArray { "parts" });
    EXPECT_EQ(SpeakerMatch::models().front(), "gemini-3.8-flash");
}

TEST(SpeakerMatch, Parse)
{
    using A = SpeakerMatch::Assignment;
    struct Case
    {
        const char* name;
        QString answer;
        std::optional<A> expected;
    };
    const Case cases[] = {
        { "not JSON", "parts", std::nullopt },
        { "no parts", R"({"other":[]})", std::nullopt },
        { "parts not objects", R"({"parts":[1]})", std::nullopt },
        { "nothing usable",
            R"({"parts":[{"part":"1","labels":[{"label":"Speaker 1","person":"A"}]}]})",
            std::nullopt },
        { "a person of blanks and a fraction are skipped",
            R"({"parts":[{"part":0,"labels":[{"label":"Speaker 1","person":" \t"},)"
            R"({"label":"Speaker 2","person":" B "}]},{"part":1.5,"labels":[{"label":"x","person":"A"}]}]})",
            A { { 0, { { "Speaker 2", " B " } } } } },
        { "one part in two elements, a later entry wins",
            R"({"parts":[{"part":1,"labels":[{"label":"Speaker 1","person":"A"}]},)"
            R"({"part":1,"labels":[{"label":"Speaker 1","person":"C"},{"label":"You","person":"B"}]},)"
            R"({"part":2}]})",
            A { { 1, { { "Speaker 1", "C" }, { "You", "B" } } } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpeakerMatch::parse(c.answer), c.expected) << c.name;
    const QString usable
        = R"({"parts":[{"part":0,"labels":[{"label":"Speaker 1","person":"A"}]}]})";
    EXPECT_TRUE(SpeakerMatch::parse(usable));
    EXPECT_FALSE(SpeakerMatch::parse(usable + QString(SpeakerMatch::maxAnswerBytes, u' ')));
}

TEST(SpeakerMatch, ApplyWithoutKnownNames)
{
    using A = SpeakerMatch::Assignment;
    struct Case
    {
        const char* name;
        std::vector<QStringList> labels;
        A assignment;
        std::vector<QStringList> expected;
    };
    const std::vector<QStringList> ten { { "Speaker 1", "Speaker 2", "Speaker 1", "Speaker 2",
                                             "Speaker 1" },
        { "Speaker 1", "Speaker 2", "Speaker 1", "Speaker 2", "Speaker 1" } };
    const Case cases[] = {
        { "half of ten segments covered is enough", ten,
            { { 0, { { "Speaker 1", "A" }, { "Speaker 2", "A" } } } },
            { { "Speaker 1", "Speaker 1", "Speaker 1", "Speaker 1", "Speaker 1" }, ten[1] } },
        { "numbered in order of first speech", ten,
            { { 0, { { "Speaker 1", "B" }, { "Speaker 2", "A" } } },
                { 1, { { "Speaker 1", "A" }, { "Speaker 2", "B" } } } },
            { { "Speaker 1", "Speaker 2", "Speaker 1", "Speaker 2", "Speaker 1" },
                { "Speaker 2", "Speaker 1", "Speaker 2", "Speaker 1", "Speaker 2" } } },
        { "four of nine is not enough",
            { { "Speaker 3", "Speaker 3", "Speaker 3", "Speaker 3" },
                { "Speaker 2", "Speaker 2", "Speaker 2", "Speaker 2", "Speaker 2" } },
            { { 0, { { "Speaker 3", "A" } } } },
            { { "Speaker 3", "Speaker 3", "Speaker 3", "Speaker 3" },
                { "Speaker 2", "Speaker 2", "Speaker 2", "Speaker 2", "Speaker 2" } } },
        { "two persons under one name: the first keeps it",
            { { "Ann", "Ann", "Speaker 1" }, { "Ann" } },
            { { 0, { { "Ann", "A" }, { "Speaker 1", "B" } } }, { 1, { { "Ann", "B" } } } },
            { { "Ann", "Ann", "Speaker 1" }, { "Speaker 1" } } },
        { "a person mostly under You takes You everywhere",
            { { "You", "You", "Speaker 1" }, { "Speaker 2", "Speaker 1" } },
            { { 0, { { "You", "A" }, { "Speaker 1", "B" } } },
                { 1, { { "Speaker 2", "A" }, { "Speaker 1", "B" } } } },
            { { "You", "You", "Speaker 1" }, { "You", "Speaker 1" } } },
        { "ties go to the first label in code-point order", { { "Zoe", "Bo" }, { "Speaker 1" } },
            { { 0, { { "Zoe", "A" }, { "Bo", "A" } } }, { 1, { { "Speaker 1", "A" } } } },
            { { "Bo", "Bo" }, { "Bo" } } },
        { "an answer for a part nobody has is never read", { { "Speaker 1" }, { "Speaker 2" } },
            { { 5, { { "Speaker 1", "A" } } } }, { { "Speaker 1" }, { "Speaker 2" } } },
    };
    for (const Case& c : cases) {
        const auto pieces = piecesOf(c.labels);
        const auto applied = SpeakerMatch::apply(c.assignment, pieces);
        EXPECT_EQ(labelsOf(applied), c.expected) << c.name;
        ASSERT_EQ(applied.size(), pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(applied[i].start, pieces[i].start);
            for (std::size_t j = 0; j < pieces[i].segments.size(); ++j)
                EXPECT_EQ(applied[i].segments[j].text, pieces[i].segments[j].text);
        }
    }
    EXPECT_TRUE(SpeakerMatch::apply({ { 0, { { "x", "A" } } } }, piecesOf({ {}, {} }))
        == piecesOf({ {}, {} }));
}

TEST(SpeakerMatch, ApplyWithKnownNames)
{
    using A = SpeakerMatch::Assignment;
    const QSet<QString> known { "Ann", "Bo" };
    struct Case
    {
        const char* name;
        std::vector<QStringList> labels;
        A assignment;
        std::vector<QStringList> expected;
    };
    const Case cases[] = {
        { "a generic voice matched to a known name",
            { { "Ann", "Speaker 1", "You" }, { "Speaker 2", "Speaker 1" } },
            { { 0, { { "Ann", "A" }, { "Speaker 1", "B" } } },
                { 1, { { "Speaker 2", "A" }, { "Speaker 1", "C" } } } },
            { { "Ann", "Speaker 1", "You" }, { "Ann", "Speaker 2" } } },
        { "one unanswered generic label leaves everything",
            { { "Speaker 1", "Ann" }, { "Speaker 2", "Speaker 3" } },
            { { 0, { { "Speaker 1", "A" } } }, { 1, { { "Speaker 2", "A" } } } },
            { { "Speaker 1", "Ann" }, { "Speaker 2", "Speaker 3" } } },
        { "the user's voice and a call voice in one person leaves everything",
            { { "You", "Speaker 1" }, { "Speaker 2" } },
            { { 0, { { "You", "A" }, { "Speaker 1", "B" } } }, { 1, { { "Speaker 2", "A" } } } },
            { { "You", "Speaker 1" }, { "Speaker 2" } } },
        { "a call voice's own name stays with its person",
            { { "Speaker 1", "Speaker 2" }, { "Speaker 1", "Cy" } },
            { { 0, { { "Speaker 1", "A" }, { "Speaker 2", "B" } } },
                { 1, { { "Speaker 1", "C" }, { "Cy", "B" } } } },
            { { "Speaker 1", "Cy" }, { "Speaker 2", "Cy" } } },
        { "no relevant segment", { { "You", "Ann" }, { "Bo" } }, { { 0, { { "Ann", "A" } } } },
            { { "You", "Ann" }, { "Bo" } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            labelsOf(SpeakerMatch::apply(c.assignment, piecesOf(c.labels), known)), c.expected)
            << c.name;
    EXPECT_EQ(labelsOf(SpeakerMatch::apply({}, piecesOf({ { "Speaker 1" } }), known)),
        (std::vector<QStringList> { { "Speaker 1" } }));
}
