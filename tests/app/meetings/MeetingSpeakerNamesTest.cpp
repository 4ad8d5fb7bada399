#include "app/meetings/MeetingSpeakerWatcher.h"

#include "core/meetings/MeetingCaptions.h"
#include "core/meetings/MeetingNotesClient.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MeetingStore.h"
#include "platform/fake/FakeClock.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

// Answers each text request with what the test set, and counts them.
class ScriptedClient final : public MeetingNotesClient
{
public:
    explicit ScriptedClient(Clock& clock)
        : MeetingNotesClient(
            QUrl(QStringLiteral("http://127.0.0.1:9")),
            [] { return std::optional(SecretBytes::fromUtf16(QStringLiteral("key"))); }, clock)
    {
    }
    QCoro::Task<Result<QString>> generateText(QString prompt, std::optional<QJsonObject>, double,
        QStringList, QString, CancelToken) override
    {
        prompts << prompt;
        co_return answer;
    }
    Result<QString> answer = QString();
    QStringList prompts;
};

Meeting::Segment line(const char* speaker, const char* text, double start)
{
    return { QString::fromUtf8(speaker), QString::fromUtf8(text), start };
}

class MeetingSpeakerNamesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meeting.id = QUuid::createUuid();
        meeting.title = QStringLiteral("Budget");
        meeting.startedAt = QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC);
        ASSERT_TRUE(store.save(meeting));
        pieces = { MeetingPiece { 0, 0, 300,
                       { line("Speaker 1", "Hi, I'm Nelia and I run the numbers.", 1),
                           line("You", "Great, go ahead.", 9) },
                       {} },
            MeetingPiece { 1, 300, 300,
                { line("Speaker 2", "Thanks Nelia, the totals for Bo and Ali?", 2) }, {} } };
        for (const auto& piece : pieces)
            ASSERT_TRUE(store.savePiece(piece, meeting.id));
        // Pieces are found through the cuts between them (16 kHz samples).
        store.saveCuts({ 300 * 16000, 600 * 16000 }, meeting.id);
    }

    std::vector<Meeting::Segment> transcript() const { return MeetingTranscript::segments(pieces); }

    QTemporaryDir root;
    MeetingStore store { root.path() };
    Meeting meeting;
    std::vector<MeetingPiece> pieces;
    FakeClock clock;
    ScriptedClient client { clock };
};

TEST_F(MeetingSpeakerNamesTest, PeopleAreTheInvitedThenTheCallsWithoutTheUser)
{
    EXPECT_TRUE(MeetingSpeakerWatcher::peopleNames(meeting, store).isEmpty());

    meeting.attendees = QStringList { QStringLiteral("Nelia Park"), QStringLiteral("Bo Lee"),
        QStringLiteral("Bo Lee"), QStringLiteral("You") };
    MeetingRoster roster;
    roster.people
        = { QStringLiteral("bo lee"), QStringLiteral("Nelia Park"), QStringLiteral("Cy") };
    roster.me = QStringLiteral("Nelia Park");
    store.saveRoster(roster, meeting.id);
    // The user's own name goes, a name spelled otherwise stays, repeats of the invited stay.
    EXPECT_EQ(MeetingSpeakerWatcher::peopleNames(meeting, store),
        (QStringList { QStringLiteral("Bo Lee"), QStringLiteral("Bo Lee"), QStringLiteral("bo lee"),
            QStringLiteral("Cy") }));

    store.saveCaptions(MeetingCaptions { QStringLiteral("Zoom"),
                           { { QStringLiteral("You"), QStringLiteral("hi"), 1, 1, true },
                               { QStringLiteral("Dee"), QStringLiteral("hello"), 2, 2, {} } } },
        meeting.id);
    EXPECT_EQ(MeetingSpeakerWatcher::callNames(meeting, store),
        (QSet<QString> { QStringLiteral("bo lee"), QStringLiteral("Cy"), QStringLiteral("You"),
            QStringLiteral("Dee") }));
}

TEST_F(MeetingSpeakerNamesTest, AFailedOrUnreadableMatchLeavesThePiecesAlone)
{
    for (const auto& answer : { MeetingNotesClient::Result<QString>(tl::make_unexpected(
                                    MeetingNotesClient::Error::other(QStringLiteral("offline")))),
             MeetingNotesClient::Result<QString>(QStringLiteral("not json")) }) {
        client.answer = answer;
        const auto segments = QCoro::waitFor(
            MeetingSpeakerWatcher::matchVoices(meeting.id, store, std::nullopt, client, clock));
        EXPECT_EQ(segments, transcript());
        EXPECT_EQ(store.loadPieces(meeting.id), pieces);
    }
}

TEST_F(MeetingSpeakerNamesTest, AMatchStoresOnlyThePiecesItChanged)
{
    // Both pieces' voices are one person: piece 1's label becomes piece 0's.
    client.answer = QStringLiteral(
        R"({"parts":[{"part":0,"labels":[{"label":"Speaker 1","person":"A"},)"
        R"({"label":"You","person":"B"}]},{"part":1,"labels":[{"label":"Speaker 2","person":"A"}]}]})");
    const auto segments = QCoro::waitFor(
        MeetingSpeakerWatcher::matchVoices(meeting.id, store, std::nullopt, client, clock));
    ASSERT_EQ(client.prompts.size(), 1);
    const auto stored = store.loadPieces(meeting.id);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], pieces[0]);
    EXPECT_EQ(stored[1].segments.at(0).speaker, QStringLiteral("Speaker 1"));
    EXPECT_EQ(segments, MeetingTranscript::segments(stored));
}

TEST_F(MeetingSpeakerNamesTest, SureNamesRenameThePiecesGuessesOnlyTheRecord)
{
    client.answer = QStringLiteral(
        R"({"clues":[{"label":"Speaker 1","name":"Nelia","kind":"introduces_self"},)"
        R"({"label":"Speaker 2","name":"Ali","kind":"answers_to_name"}]})");
    const auto named = QCoro::waitFor(
        MeetingSpeakerWatcher::findNames(meeting.id, transcript(), store, {}, client, clock));
    EXPECT_EQ(named.at(0).speaker, QStringLiteral("Nelia"));
    EXPECT_EQ(named.back().speaker, QStringLiteral("Speaker 2"));
    auto record = store.load(meeting.id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->namesFound, QStringList { QStringLiteral("Nelia") });
    EXPECT_EQ(record->nameGuesses,
        (QMap<QString, QString> { { QStringLiteral("Speaker 2"), QStringLiteral("Ali") } }));
    EXPECT_EQ(store.loadPieces(meeting.id)[0].segments[0].speaker, QStringLiteral("Nelia"));

    // A later run with guesses only replaces both fields and renames nothing.
    client.answer = QStringLiteral(
        R"({"clues":[{"label":"Speaker 2","name":"Bo","kind":"answers_to_name"}]})");
    const auto again = QCoro::waitFor(
        MeetingSpeakerWatcher::findNames(meeting.id, named, store, {}, client, clock));
    EXPECT_EQ(again, named);
    record = store.load(meeting.id);
    EXPECT_EQ(record->namesFound, std::nullopt);
    EXPECT_EQ(record->nameGuesses,
        (QMap<QString, QString> { { QStringLiteral("Speaker 2"), QStringLiteral("Bo") } }));
}

} // namespace
