#include "app/ask/LocalAskLibrary.h"
#include "tests/app/ask/FakeAskAccount.h"

#include "core/foundation/AppIdentity.h"
#include "core/history/DraftStore.h"
#include "core/history/HistoryStore.h"
#include "core/history/SendLedger.h"
#include "core/history/SessionMeta.h"
#include "core/meetings/MeetingRoster.h"
#include "core/meetings/MeetingStore.h"
#include "core/meetings/MyNotes.h"
#include "platform/fake/FakeLanguageIdentifier.h"
#include "tests/core/cloud/GeminiTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Answer = test::FakeGeminiServer::Answer;
using Kind = LocalAsk::Kind;

const QByteArray planPath = "/v1beta/models/gemini-3.5-flash-lite:generateContent";
const QByteArray answerPath = "/v1beta/models/gemini-3.5-flash:generateContent";

QByteArray generated(const QString& text)
{
    const QJsonObject candidate { { "finishReason", "STOP" },
        { "content",
            QJsonObject { { "parts", QJsonArray { QJsonObject { { "text", text } } } } } } };
    return QJsonDocument(QJsonObject { { "candidates", QJsonArray { candidate } } })
        .toJson(QJsonDocument::Compact);
}

Draft draft(const QString& text, int daysAgo = 1)
{
    const QDateTime when = QDateTime::currentDateTimeUtc().addDays(-daysAgo);
    return Draft(QUuid::createUuid(), text, when, when);
}

DictationRecord row(const QString& text, std::optional<QString> errorCode = std::nullopt)
{
    DictationRecord record;
    record.id = QStringLiteral("row");
    record.cleanedTranscript = text;
    record.errorCode = std::move(errorCode);
    record.targetAppName = QStringLiteral("Mail");
    return record;
}

// A small library on disk: drafts in their folder, dictations in the application's store.
class LocalAskLibraryTest : public test::GeminiFixture
{
protected:
    void SetUp() override
    {
        drafts = QDir(dir.path()).filePath(QStringLiteral("Drafts"));
        QDir().mkpath(drafts);
        meetingsFolder = QDir(dir.path()).filePath(QStringLiteral("meetings"));
        history = *HistoryStore::open(QDir(dir.path()).filePath(QStringLiteral("history.sqlite")),
            QDir(dir.path()).filePath(QStringLiteral("recordings")));
        shared = std::shared_ptr<GeminiClient>(client.release());
    }

    void addDictation(const QString& text, const QString& app)
    {
        const QString folder = QDir(dir.path())
                                   .filePath(QStringLiteral("recordings/20260301-1000%1-ABCDEF01")
                                                 .arg(++dictations, 2, 10, QChar(u'0')));
        QDir().mkpath(folder);
        SessionMeta meta(
            QUuid::createUuid(), clock.now().addDays(-2), SessionMeta::Status::inserted);
        meta.cleanedTranscript = text;
        meta.targetAppName = app;
        ASSERT_TRUE(meta.write(folder));
        history->upsert(meta, folder);
    }

    LocalAskLibrary library()
    {
        LocalAskLibrary::Services s;
        s.draftsFolder = drafts;
        s.meetingsFolder = meetingsFolder;
        s.history = history;
        s.gemini = shared;
        auto account = std::make_shared<test::FakeAskAccount>();
        account->url = server.endpoint();
        account->terms = { QStringLiteral("Zanele") };
        s.account = account;
        s.languages = languages;
        s.clock = &clock;
        return LocalAskLibrary(s);
    }

    LocalAskAnswering::Result ask(const QString& question, QSet<Kind> kinds,
        std::optional<LocalAsk::Plan> plan = std::nullopt, bool answerWhenEmpty = true)
    {
        LocalAskLibrary reader = library();
        return test::Running(reader.answer(question, kinds, plan, answerWhenEmpty, std::nullopt,
                                 SendScope(ledger, SendContext(QStringLiteral("ask"))), {}))
            .result();
    }

    Meeting meeting(const QString& title, Meeting::Status status = Meeting::Status::ready())
    {
        // Stored dates are whole seconds.
        const QDateTime started = QDateTime::fromSecsSinceEpoch(
            clock.now().addDays(-1).toSecsSinceEpoch() - (++meetings), Qt::UTC);
        Meeting record(QUuid::createUuid(), started, false);
        record.title = title;
        record.status = status;
        record.duration = 600;
        record.transcript
            = { { QStringLiteral("Ines"), QStringLiteral("The Lisbon office opens"), 0.0 } };
        return record;
    }

    QTemporaryDir dir;
    QString drafts;
    QString meetingsFolder;
    int meetings = 0;
    std::shared_ptr<HistoryStore> history;
    std::shared_ptr<GeminiClient> shared;
    std::shared_ptr<FakeLanguageIdentifier> languages = std::make_shared<FakeLanguageIdentifier>();
    std::shared_ptr<SendLedger> ledger = std::make_shared<SendLedger>();
    int dictations = 0;
};

TEST(LocalAskDocuments, DraftsAndDictationsBecomeDocumentsOnlyWhenSearchable)
{
    EXPECT_FALSE(LocalAskLibrary::draftDocument(draft(QStringLiteral(" \n\n \n"))));
    const auto titled
        = LocalAskLibrary::draftDocument(draft(QStringLiteral("\n\nThird line\nmore")));
    ASSERT_TRUE(titled);
    EXPECT_EQ(titled->title, QStringLiteral("Third line"));
    EXPECT_EQ(titled->text, QStringLiteral("\n\nThird line\nmore"));
    const auto cut = LocalAskLibrary::draftDocument(draft(QString(60, u'a')));
    EXPECT_EQ(cut->title, QString(50, u'a'));
    EXPECT_EQ(cut->id, cut->id.toUpper());

    EXPECT_FALSE(LocalAskLibrary::dictationDocument(row(QStringLiteral("two words"))));
    const auto three = LocalAskLibrary::dictationDocument(row(QStringLiteral("three words here")));
    ASSERT_TRUE(three);
    EXPECT_EQ(three->title, QStringLiteral("Mail"));
    EXPECT_EQ(three->kind, Kind::dictation);
    EXPECT_FALSE(LocalAskLibrary::dictationDocument(
        row(QStringLiteral("what the agent answered"), QStringLiteral("agent_answer"))));
    DictationRecord untitled = row(QStringLiteral("to an unknown app"));
    untitled.targetAppName.reset();
    EXPECT_EQ(LocalAskLibrary::dictationDocument(untitled)->title, QStringLiteral("an app"));
}

TEST(LocalAskDocuments, SectionsAndScripts)
{
    QStringList sections;
    LocalAskLibrary::appendSection(QStringLiteral("Decisions"), std::nullopt, sections);
    LocalAskLibrary::appendSection(
        QStringLiteral("Decisions"), QStringList { QString() }, sections);
    EXPECT_TRUE(sections.isEmpty());
    LocalAskLibrary::appendSection(QStringLiteral("Next steps"),
        QStringList { QStringLiteral("a"), QString(), QStringLiteral(" b") }, sections);
    EXPECT_EQ(sections, QStringList { QStringLiteral("Next steps:\n- a\n-  b") });
    EXPECT_TRUE(LocalAskLibrary::inArabicBlock(QStringLiteral("abc \u0645")));
    EXPECT_FALSE(LocalAskLibrary::inArabicBlock(QStringLiteral("abc \u0750")));
}

TEST_F(LocalAskLibraryTest, NoteLanguagesCountEachTenthAndTellPersianFromArabic)
{
    std::vector<LocalAsk::Document> documents;
    const auto add = [&](const QString& text, int times) {
        for (int i = 0; i < times; ++i) {
            LocalAsk::Document d;
            d.text = text;
            documents.push_back(d);
        }
    };
    languages->setHypotheses(QStringLiteral("\nhello"), { { QStringLiteral("en"), 0.9 } });
    languages->setHypotheses(QStringLiteral("\nhallo"), { { QStringLiteral("de"), 0.9 } });
    languages->setHypotheses(QStringLiteral("\nbonjour"), { { QStringLiteral("fr"), 0.9 } });
    add(QStringLiteral("hello"), 30);
    add(QStringLiteral("hallo"), 30);
    add(QStringLiteral("\u0633\u0644\u0627\u0645 \u06AF"), 31); // with a Persian letter
    add(QStringLiteral("bonjour"), 9);
    QStringList found = library().noteLanguages(documents);
    EXPECT_EQ(found.size(), 3);
    EXPECT_EQ(found.front(), QStringLiteral("Persian"));
    EXPECT_TRUE(found.contains(QStringLiteral("English")));
    EXPECT_TRUE(found.contains(QStringLiteral("German")));
    EXPECT_FALSE(found.contains(QStringLiteral("French")));

    documents.clear();
    add(QStringLiteral("\u0633\u0644\u0627\u0645"), 1);
    EXPECT_EQ(library().noteLanguages(documents), QStringList { QStringLiteral("Arabic") });
}

TEST_F(LocalAskLibraryTest, AnAnswerFromTheLibraryCitesItsItems)
{
    DraftStore(drafts).save(
        draft(QStringLiteral("Trip to Lisbon\nFlights on the 12th, hotel booked.")));
    DraftStore(drafts).save(draft(QStringLiteral("Groceries\nmilk, eggs")));
    addDictation(QStringLiteral("The Lisbon trip budget is 900 euros"), QStringLiteral("Mail"));
    addDictation(QStringLiteral("short one"), QStringLiteral("Mail"));
    server.enqueue(planPath,
        Answer::json(200, generated(R"({"terms":["lisbon","trip"],"title":"Lisbon trip"})")));
    server.enqueue(answerPath,
        Answer::json(200,
            generated(QStringLiteral("  Flights are on the 12th [1] and the "
                                     "budget is 900 euros [2].  "))));

    const auto result = ask(QStringLiteral("What about my Lisbon trip?"), LocalAsk::defaultSet());
    ASSERT_TRUE(result && *result);
    const AskAnswer& answer = **result;
    EXPECT_EQ(answer.text,
        LocalAsk::cleanAnswer(
            QStringLiteral("Flights are on the 12th [1] and the budget is 900 euros [2].")));
    EXPECT_EQ(answer.heading, QStringLiteral("Lisbon trip"));
    EXPECT_FALSE(answer.written);
    EXPECT_TRUE(answer.searchQueries.isEmpty());
    ASSERT_EQ(answer.sources.size(), 2u);
    QStringList schemes;
    for (const AskAnswer::Source& source : answer.sources) {
        EXPECT_EQ(source.url.scheme(), QStringLiteral("lumavert-local"));
        schemes << source.url.host();
    }
    schemes.sort();
    EXPECT_EQ(schemes, QStringList({ QStringLiteral("dictation"), QStringLiteral("draft") }));

    // The plan on the light model with minimal thinking, the answer on the full one; both sent
    // under the caller's scope.
    ASSERT_EQ(server.requests(planPath).size(), 1);
    EXPECT_TRUE(server.requests(planPath)[0].body.contains("minimal"));
    ASSERT_EQ(server.requests(answerPath).size(), 1);
    const QByteArray sent = server.requests(answerPath)[0].body;
    EXPECT_TRUE(sent.contains("Flights on the 12th"));
    EXPECT_TRUE(sent.contains("900 euros"));
    EXPECT_FALSE(sent.contains("Groceries"));
    EXPECT_FALSE(sent.contains("short one"));
    EXPECT_TRUE(sent.contains("Zanele"));
    EXPECT_EQ(ledger->snapshot().size(), 2u);
}

TEST_F(LocalAskLibraryTest, NothingFoundIsSaidOrLeftToTheCaller)
{
    // No kinds: nothing is read, yet the plan is asked for.
    server.enqueue(planPath, Answer::json(200, generated(R"({"terms":["lisbon"]})")));
    auto result = ask(QStringLiteral("Lisbon?"), {});
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((*result)->text,
        QStringLiteral("There's nothing on this computer to search yet: no drafts, meeting notes "
                       "or dictations."));
    EXPECT_EQ(server.requests(planPath).size(), 1);

    DraftStore(drafts).save(draft(QStringLiteral("Groceries\nmilk, eggs")));
    server.enqueue(planPath, Answer::json(200, generated(R"({"terms":["lisbon"]})")));
    result = ask(QStringLiteral("Lisbon?"), LocalAsk::defaultSet());
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((*result)->text,
        QStringLiteral(
            "I couldn't find anything about that in your drafts, meetings or dictations."));

    // A plan with terms from the agent is used as it is, and an empty search gives nothing.
    LocalAsk::Plan plan;
    plan.terms = { QStringLiteral("lisbon") };
    result = ask(QStringLiteral("Lisbon?"), LocalAsk::defaultSet(), plan, false);
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_EQ(server.requests(planPath).size(), 2);
    EXPECT_TRUE(server.requests(answerPath).isEmpty());
}

TEST_F(LocalAskLibraryTest, DictationsAreReadOnlyThroughTheApplicationsStore)
{
    addDictation(QStringLiteral("The Lisbon trip budget is 900 euros"), QStringLiteral("Mail"));
    const QString rootStore = QDir(AppIdentity::dataRoot()).filePath(HistoryStore::fileName);
    ASSERT_FALSE(QFileInfo::exists(rootStore));
    EXPECT_EQ(library().loadDocuments({ Kind::dictation }).size(), 1u);
    history.reset();
    // Without it nothing is read, and no connection of its own is opened.
    EXPECT_TRUE(library().loadDocuments({ Kind::dictation }).empty());
    EXPECT_FALSE(QFileInfo::exists(rootStore));
}

TEST_F(LocalAskLibraryTest, AFailedModelCallIsTheFailure)
{
    DraftStore(drafts).save(draft(QStringLiteral("Trip to Lisbon")));
    server.enqueue(
        planPath, Answer::json(401, R"({"error":{"code":401,"status":"UNAUTHENTICATED"}})"));
    const auto result = ask(QStringLiteral("Lisbon?"), LocalAsk::defaultSet());
    ASSERT_FALSE(result);
    ASSERT_TRUE(result.error().error);
    EXPECT_EQ(result.error().error->kind(), TranscriptionError::Case::auth);
}

} // namespace
} // namespace lumavert

namespace lumavert {
namespace {

TEST_F(LocalAskLibraryTest, MeetingsBecomeDocumentsWithTheirNotesAndPeople)
{
    const MeetingStore store(meetingsFolder);
    Meeting full = meeting(QStringLiteral("Office move"));
    full.summary = QStringLiteral("We move in May.");
    full.keyPoints = QStringList { QStringLiteral("Lisbon"), QString() };
    full.actionItems = { QStringLiteral("Book vans") };
    full.topics
        = std::vector<Meeting::Topic> { { QString(), std::nullopt, { QStringLiteral("Desks") } } };
    full.attendees = QStringList { QStringLiteral("Ines"), QStringLiteral("Tom") };
    ASSERT_TRUE(store.save(full));
    store.saveMyNotes({ { { QStringLiteral("ask about parking"), 12.0 } } }, full.id);

    const LocalAsk::Document document = LocalAskLibrary::meetingDocument(full, store);
    EXPECT_EQ(document.kind, Kind::meeting);
    EXPECT_EQ(document.id, full.id.toString(QUuid::WithoutBraces).toUpper());
    const QString notes = QStringLiteral("We move in May.\n\nKey points:\n- Lisbon\n\nNext "
                                         "steps:\n- Book vans\n\n:\n- Desks\n\nThe user's "
                                         "own notes:\n- ask about parking");
    EXPECT_EQ(document.notes, notes);
    EXPECT_EQ(document.transcript, QStringLiteral("Ines: The Lisbon office opens"));
    EXPECT_EQ(document.text,
        QStringLiteral("Office move\n")
            + QString(notes).replace(QStringLiteral("\n\n"), QStringLiteral("\n"))
            + QStringLiteral("\nInes: The Lisbon office opens"));
    EXPECT_EQ(document.duration, 600.0);
    EXPECT_EQ(document.people, full.attendees);
    EXPECT_FALSE(document.label);

    // Nothing but a transcript; people from the roster, else from the speakers.
    Meeting bare = meeting(QString());
    bare.transcript = { { QStringLiteral("Speaker 1"), QStringLiteral("hi"), std::nullopt },
        { QStringLiteral("Ana"), QStringLiteral("hello"), std::nullopt },
        { QString(), QStringLiteral("..."), std::nullopt },
        { QStringLiteral("speaker 2"), QStringLiteral("yo"), std::nullopt },
        { QStringLiteral("Ana"), QStringLiteral("bye"), std::nullopt } };
    ASSERT_TRUE(store.save(bare));
    const LocalAsk::Document plain = LocalAskLibrary::meetingDocument(bare, store);
    EXPECT_EQ(plain.title, QStringLiteral("Meeting"));
    EXPECT_EQ(plain.notes, QString());
    EXPECT_EQ(plain.text,
        QStringLiteral("Meeting\nSpeaker 1: hi\nAna: hello\n: ...\nspeaker 2: yo\nAna: bye"));
    EXPECT_EQ(plain.people, QStringList({ QStringLiteral("Ana"), QStringLiteral("speaker 2") }));
    MeetingRoster roster;
    roster.people = { QStringLiteral("Rui") };
    store.saveRoster(roster, bare.id);
    EXPECT_EQ(LocalAskLibrary::meetingDocument(bare, store).people,
        QStringList({ QStringLiteral("Rui") }));

    Meeting voice = meeting(QString());
    voice.setKind(Meeting::Kind::voiceMessage);
    const LocalAsk::Document message = LocalAskLibrary::meetingDocument(voice, store);
    EXPECT_EQ(message.kind, Kind::transcription);
    EXPECT_EQ(message.title, QStringLiteral("Voice message"));
    EXPECT_EQ(message.label, QStringLiteral("Voice message"));
}

TEST_F(LocalAskLibraryTest, OnlyFinishedMeetingsOfTheAskedKindsAreSearched)
{
    const MeetingStore store(meetingsFolder);
    ASSERT_TRUE(store.save(meeting(QStringLiteral("ready one"))));
    ASSERT_TRUE(store.save(meeting(QStringLiteral("recording"), Meeting::Status::recording())));
    ASSERT_TRUE(store.save(meeting(QStringLiteral("processing"), Meeting::Status::processing())));
    ASSERT_TRUE(store.save(
        meeting(QStringLiteral("failed"), Meeting::Status::failed(QStringLiteral("x")))));
    Meeting voice = meeting(QStringLiteral("voice note"));
    voice.setKind(Meeting::Kind::voiceMessage);
    ASSERT_TRUE(store.save(voice));

    const auto titles = [&](const QSet<Kind>& kinds) {
        QStringList found;
        for (const LocalAsk::Document& document : library().loadDocuments(kinds))
            found << document.title;
        return found;
    };
    EXPECT_EQ(titles({ Kind::meeting }), QStringList({ QStringLiteral("ready one") }));
    EXPECT_EQ(titles({ Kind::transcription }), QStringList({ QStringLiteral("voice note") }));
    EXPECT_EQ(titles({ Kind::draft, Kind::dictation }), QStringList());

    // And an answer cites a meeting by its own link.
    server.enqueue(planPath, Answer::json(200, generated(R"({"terms":["lisbon","office"]})")));
    server.enqueue(answerPath, Answer::json(200, generated(QStringLiteral("It opens [1]."))));
    const auto result = ask(QStringLiteral("When does the Lisbon office open?"), { Kind::meeting });
    ASSERT_TRUE(result && *result);
    ASSERT_EQ((*result)->sources.size(), 1u);
    EXPECT_EQ((*result)->sources[0].url.host(), QStringLiteral("meeting"));
    EXPECT_TRUE(server.requests(answerPath)[0].body.contains("Lisbon office opens"));
    EXPECT_TRUE(server.requests(answerPath)[0].body.contains("Ines"));
}

} // namespace
} // namespace lumavert
