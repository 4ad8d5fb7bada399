#include "core/meetings/Meeting.h"

#include "tests/support/LogLines.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace lumavert;

namespace {

const QUuid kId = QUuid::fromString(QStringLiteral("6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b"));

QJsonObject requiredOnly()
{
    return QJsonObject {
        { "id", "6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B" },
        { "title", "" },
        { "startedAt", "2025-03-04T09:30:00Z" },
        { "duration", 0 },
        { "status", QJsonObject { { "recording", QJsonObject {} } } },
        { "summary", "" },
        { "actionItems", QJsonArray {} },
        { "transcript", QJsonArray {} },
        { "includesSystemAudio", true },
    };
}

Meeting everyField()
{
    Meeting m(kId, QDateTime(QDate(2025, 3, 4), QTime(9, 30, 0), Qt::UTC), true);
    m.title = "Weekly <b>sync</b>";
    m.duration = 3600.25;
    m.status = Meeting::Status::failed("The network was down");
    m.summary = "We met.";
    m.actionItems = { "Send the deck" };
    m.keyPoints = QStringList { "one" };
    m.decisions = QStringList {};
    m.openQuestions = QStringList { "why?" };
    m.topics = std::vector<Meeting::Topic> { { "Budget", 12.5, { "more", "less" } },
        { "Other", std::nullopt, {} } };
    m.transcript = { { "You", "Hello", 0.0 }, { "Speaker 1", "Hi", std::nullopt } };
    m.systemOffset = -0.125;
    m.systemAudioHeard = false;
    m.pieceCount = 9007199254740993LL; // past 2^53: must stay exact
    m.notesOutdated = true;
    m.notesLanguage = "de";
    m.calendarTitle = "Sync";
    m.titleIsUser = false;
    m.attendees = QStringList { "Ann" };
    m.attendeeEmails = QStringList { "ann@example.com" };
    m.kindRaw = "recording";
    m.sourceName = "call.m4a";
    m.sourcePath = "/home/u/call.m4a";
    m.hasVideo = true;
    m.spokenLanguage = "en-GB";
    m.translations = std::vector<Meeting::SavedTranslation> { { "fr", "Bonjour" } };
    m.gist = "A gist";
    m.gistLanguage = "en";
    m.replies = std::vector<Meeting::SavedReply> { { "Yes", "en", "agree",
        QDateTime(QDate(2025, 3, 5), QTime(1, 2, 3), Qt::UTC) } };
    m.audioRemoved = false;
    m.isDemo = true;
    m.folder = "Work";
    m.namesFound = QStringList { "Ann", "Bo" };
    m.nameGuesses = QMap<QString, QString> { { "Speaker 1", "Ann" } };
    return m;
}

Json::Result<Meeting> decodeText(const QByteArray& json)
{
    return MeetingJson::fromBytes(json);
}

QJsonObject encoded(const Meeting& m)
{
    auto object = MeetingJson::encode(m);
    EXPECT_TRUE(object.has_value());
    return object.value_or(QJsonObject {});
}

} // namespace

TEST(MeetingJson, EveryFieldSurvivesTheFileAndItsKeysAreSorted)
{
    const Meeting m = everyField();
    auto bytes = MeetingJson::toBytes(m);
    ASSERT_TRUE(bytes.has_value());
    auto back = MeetingJson::fromBytes(*bytes);
    ASSERT_TRUE(back.has_value()) << back.error().text().toStdString();
    EXPECT_EQ(*back, m);
    EXPECT_EQ(back->pieceCount, 9007199254740993LL);

    // Indented, upper-case id, whole-second UTC dates, and every object's keys in order.
    EXPECT_TRUE(bytes->contains("\n    \"actionItems\""));
    EXPECT_TRUE(bytes->contains("\"id\": \"6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B\""));
    EXPECT_TRUE(bytes->contains("\"startedAt\": \"2025-03-04T09:30:00Z\""));
    EXPECT_TRUE(bytes->contains("\"failed\": {\n            \"_0\": \"The network was down\""));
    QList<QByteArray> topKeys;
    for (const QByteArray& line : bytes->split('\n')) {
        if (line.startsWith("    \"") && !line.startsWith("     "))
            topKeys.append(line.mid(5, line.indexOf('"', 5) - 5));
    }
    EXPECT_EQ(topKeys.size(), 36);
    EXPECT_TRUE(std::is_sorted(topKeys.begin(), topKeys.end()));
    EXPECT_FALSE(bytes->contains("null"));
    EXPECT_FALSE(bytes->contains("\"kind\""));
    EXPECT_FALSE(bytes->contains("isTranscription"));
}

TEST(MeetingJson, OnlyTheNineRequiredKeysReadAndWriteBackAsTheSameNine)
{
    auto m = MeetingJson::decode(requiredOnly());
    ASSERT_TRUE(m.has_value()) << m.error().text().toStdString();
    EXPECT_EQ(*m, Meeting(kId, QDateTime(QDate(2025, 3, 4), QTime(9, 30), Qt::UTC), true));
    EXPECT_EQ(encoded(*m), requiredOnly());
}

TEST(MeetingJson, NullOptionalsReadAsAbsentAndUnknownKeysAreIgnored)
{
    QJsonObject o = requiredOnly();
    o.insert("keyPoints", QJsonValue::Null);
    o.insert("pieceCount", QJsonValue::Null);
    o.insert("somethingNew", 3);
    auto m = MeetingJson::decode(o);
    ASSERT_TRUE(m.has_value());
    EXPECT_FALSE(m->keyPoints);
    EXPECT_FALSE(m->pieceCount);
}

TEST(MeetingJson, FilesThatBreakTheFormDoNotRead)
{
    struct Case
    {
        const char* name;
        std::function<void(QJsonObject&)> spoil;
    };
    const std::vector<Case> cases = {
        { "no id", [](QJsonObject& o) { o.remove("id"); } },
        { "no title", [](QJsonObject& o) { o.remove("title"); } },
        { "no startedAt", [](QJsonObject& o) { o.remove("startedAt"); } },
        { "no duration", [](QJsonObject& o) { o.remove("duration"); } },
        { "no status", [](QJsonObject& o) { o.remove("status"); } },
        { "no summary", [](QJsonObject& o) { o.remove("summary"); } },
        { "no actionItems", [](QJsonObject& o) { o.remove("actionItems"); } },
        { "no transcript", [](QJsonObject& o) { o.remove("transcript"); } },
        { "no includesSystemAudio", [](QJsonObject& o) { o.remove("includesSystemAudio"); } },
        { "null title", [](QJsonObject& o) { o.insert("title", QJsonValue::Null); } },
        { "duration as text", [](QJsonObject& o) { o.insert("duration", "12"); } },
        { "includesSystemAudio as 1", [](QJsonObject& o) { o.insert("includesSystemAudio", 1); } },
        { "actionItems with a number",
            [](QJsonObject& o) { o.insert("actionItems", QJsonArray { 1 }); } },
        { "segment without text",
            [](QJsonObject& o) {
                o.insert("transcript", QJsonArray { QJsonObject { { "speaker", "You" } } });
            } },
        { "optional of the wrong type", [](QJsonObject& o) { o.insert("keyPoints", "one"); } },
        { "pieceCount with a fraction", [](QJsonObject& o) { o.insert("pieceCount", 1.5); } },
        { "nameGuesses with a number",
            [](QJsonObject& o) {
                o.insert("nameGuesses", QJsonObject { { "a", 1 } });
            } },
        { "reply without a date",
            [](QJsonObject& o) {
                o.insert("replies",
                    QJsonArray { QJsonObject {
                        { "text", "t" }, { "language", "en" }, { "instruction", "i" } } });
            } },
        { "id not a UUID", [](QJsonObject& o) { o.insert("id", "meeting-1"); } },
        { "id in braces",
            [](QJsonObject& o) { o.insert("id", "{6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B}"); } },
        { "date with a fraction",
            [](QJsonObject& o) { o.insert("startedAt", "2025-03-04T09:30:00.5Z"); } },
        { "date with an offset",
            [](QJsonObject& o) { o.insert("startedAt", "2025-03-04T09:30:00+01:00"); } },
        { "date without a zone",
            [](QJsonObject& o) { o.insert("startedAt", "2025-03-04T09:30:00"); } },
        { "date that does not exist",
            [](QJsonObject& o) { o.insert("startedAt", "2025-02-30T09:30:00Z"); } },
        { "date as a number", [](QJsonObject& o) { o.insert("startedAt", 1741080600); } },
        { "status ready and failed",
            [](QJsonObject& o) {
                o.insert("status",
                    QJsonObject {
                        { "ready", QJsonObject {} }, { "failed", QJsonObject { { "_0", "x" } } } });
            } },
        { "status naming no case",
            [](QJsonObject& o) {
                o.insert("status", QJsonObject { { "done", QJsonObject {} } });
            } },
        { "status empty", [](QJsonObject& o) { o.insert("status", QJsonObject {}); } },
        { "status as text", [](QJsonObject& o) { o.insert("status", "ready"); } },
        { "status value not an object",
            [](QJsonObject& o) {
                o.insert("status", QJsonObject { { "ready", true } });
            } },
        { "failed without a reason",
            [](QJsonObject& o) {
                o.insert("status", QJsonObject { { "failed", QJsonObject {} } });
            } },
    };
    for (const Case& c : cases) {
        QJsonObject o = requiredOnly();
        c.spoil(o);
        EXPECT_FALSE(MeetingJson::decode(o).has_value()) << c.name;
    }
    EXPECT_FALSE(decodeText("[]").has_value());
    EXPECT_FALSE(decodeText("{\"id\":").has_value());
}

TEST(MeetingJson, StatusReadingFollowsItsRules)
{
    struct Case
    {
        const char* name;
        QJsonObject status;
        std::optional<Meeting::Status> expected;
    };
    const std::vector<Case> cases = {
        { "ready beside a key naming no case", { { "ready", QJsonObject {} }, { "later", 1 } },
            Meeting::Status::ready() },
        { "processing with content ignored", { { "processing", QJsonObject { { "x", 1 } } } },
            Meeting::Status::processing() },
        { "failed with an empty reason", { { "failed", QJsonObject { { "_0", "" } } } },
            Meeting::Status::failed("") },
        { "failed with a number reason", { { "failed", QJsonObject { { "_0", 1 } } } },
            std::nullopt },
    };
    for (const Case& c : cases) {
        QJsonObject o = requiredOnly();
        o.insert("status", c.status);
        auto m = MeetingJson::decode(o);
        ASSERT_EQ(m.has_value(), c.expected.has_value()) << c.name;
        if (m) {
            EXPECT_EQ(m->status, *c.expected) << c.name;
        }
    }
    QJsonObject both = requiredOnly();
    both.insert(
        "status", QJsonObject { { "ready", QJsonObject {} }, { "recording", QJsonObject {} } });
    EXPECT_EQ(
        MeetingJson::decode(both).error().message, "Invalid number of keys found, expected one.");

    Meeting m(kId, QDateTime::currentDateTimeUtc(), false);
    m.status = Meeting::Status::failed("");
    EXPECT_EQ(encoded(m).value("status").toObject(),
        (QJsonObject { { "failed", QJsonObject { { "_0", "" } } } }));
    EXPECT_EQ(MeetingJson::decode(encoded(m))->status, Meeting::Status::failed(""));
    EXPECT_NE(Meeting::Status::failed("a"), Meeting::Status::failed("b"));
}

TEST(MeetingJson, DatesKeepWholeSecondsOnly)
{
    Meeting m(
        kId, QDateTime(QDate(2025, 3, 4), QTime(10, 30, 0, 999), Qt::OffsetFromUTC, 3600), false);
    const QJsonObject o = encoded(m);
    EXPECT_EQ(o.value("startedAt").toString(), "2025-03-04T09:30:00Z");
    EXPECT_EQ(
        MeetingJson::decode(o)->startedAt, QDateTime(QDate(2025, 3, 4), QTime(9, 30), Qt::UTC));
}

TEST(MeetingJson, NonFiniteNumbers)
{
    test::LogLines log;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // Optional numbers are left out and the record still writes.
    Meeting m(kId, QDateTime::currentDateTimeUtc(), false);
    m.systemOffset = nan;
    m.transcript = { { "You", "Hi", inf } };
    m.topics = std::vector<Meeting::Topic> { { "T", -inf, {} } };
    auto o = MeetingJson::encode(m);
    ASSERT_TRUE(o.has_value());
    EXPECT_FALSE(o->contains("systemOffset"));
    EXPECT_FALSE(o->value("transcript").toArray().at(0).toObject().contains("start"));
    EXPECT_FALSE(o->value("topics").toArray().at(0).toObject().contains("start"));
    EXPECT_TRUE(MeetingJson::decode(*o).has_value());

    // A non-finite duration, which is required, fails the write and says so.
    log.clear();
    for (double bad : { nan, inf, -inf }) {
        m.duration = bad;
        EXPECT_FALSE(MeetingJson::toBytes(m).has_value());
    }
    EXPECT_EQ(log.lines().filter("duration is not finite").size(), 3);
}

TEST(Meeting, KindAndTranscription)
{
    struct Case
    {
        std::optional<QString> raw;
        Meeting::Kind kind;
        bool transcription;
    };
    const std::vector<Case> cases = {
        { std::nullopt, Meeting::Kind::meeting, false },
        { "meeting", Meeting::Kind::meeting, false },
        { "voiceMessage", Meeting::Kind::voiceMessage, true },
        { "recording", Meeting::Kind::recording, true },
        { "transcript", Meeting::Kind::transcript, true },
        { "podcast", Meeting::Kind::meeting, false },
        { "Transcript", Meeting::Kind::meeting, false },
    };
    for (const Case& c : cases) {
        Meeting m(kId, QDateTime::currentDateTimeUtc(), false);
        m.kindRaw = c.raw;
        EXPECT_EQ(m.kind(), c.kind) << c.raw.value_or("absent").toStdString();
        EXPECT_EQ(m.isTranscription(), c.transcription) << c.raw.value_or("absent").toStdString();
        // An unknown text stays and is written back.
        EXPECT_EQ(MeetingJson::decode(encoded(m))->kindRaw, c.raw);
    }

    Meeting m(kId, QDateTime::currentDateTimeUtc(), false);
    m.setKind(Meeting::Kind::transcript);
    EXPECT_EQ(encoded(m).value("kindRaw").toString(), "transcript");
    m.setKind(Meeting::Kind::meeting);
    EXPECT_FALSE(encoded(m).contains("kindRaw"));
    EXPECT_FALSE(Meeting::kindFromRaw("other"));
}

TEST(Meeting, TranslationsOnePerBaseLanguageTheLatestLast)
{
    Meeting m(kId, QDateTime::currentDateTimeUtc(), false);
    EXPECT_FALSE(m.savedTranslation("en"));
    m.saveTranslation("Hello", "en-US");
    m.saveTranslation("Bonjour", "fr");
    m.saveTranslation("Hullo", "en-GB");
    ASSERT_TRUE(m.translations);
    EXPECT_EQ(*m.translations,
        (std::vector<Meeting::SavedTranslation> { { "fr", "Bonjour" }, { "en-GB", "Hullo" } }));
    EXPECT_EQ(m.savedTranslation("en"), (Meeting::SavedTranslation { "en-GB", "Hullo" }));
    EXPECT_EQ(m.savedTranslation("EN-au"), (Meeting::SavedTranslation { "en-GB", "Hullo" }));
    EXPECT_FALSE(m.savedTranslation("de"));

    // Several entries of one base read from a file: the last wins.
    m.translations = std::vector<Meeting::SavedTranslation> { { "pt", "a" }, { "PT-br", "b" } };
    EXPECT_EQ(m.savedTranslation("pt-PT")->text, "b");
}

TEST(Meeting, BaseLanguage)
{
    const std::vector<std::pair<QString, QString>> cases = {
        { "pt-BR", "pt" },
        { "PT", "pt" },
        { "pt", "pt" },
        { "zh-Hant-TW", "zh" },
        { "", "" },
        { "--", "--" },
        { "-en", "en" },
        { "en_US", "en_us" },
    };
    for (const auto& [code, base] : cases)
        EXPECT_EQ(Meeting::baseLanguage(code), base) << code.toStdString();
}

TEST(Meeting, RepliesDropTheReplacedAndTheSameTextAndKeepTwenty)
{
    const QDateTime t0(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    Meeting m(kId, t0, false);
    m.saveReply({ "A", "en", "i", t0 });
    m.saveReply({ "B", "en", "i", t0.addSecs(1) });
    m.saveReply({ "A", "de", "j", t0.addSecs(2) });
    ASSERT_EQ(m.replies->size(), 2u);
    EXPECT_EQ(m.replies->at(0).text, "B");
    EXPECT_EQ(m.replies->at(1).language, "de");

    m.saveReply({ "C", "en", "i", t0.addSecs(3) }, t0.addSecs(1));
    ASSERT_EQ(m.replies->size(), 2u);
    EXPECT_EQ(m.replies->at(0).text, "A");
    EXPECT_EQ(m.replies->at(1).text, "C");

    Meeting many(kId, t0, false);
    for (int i = 0; i < 21; ++i)
        many.saveReply({ QString::number(i), "en", "i", t0.addSecs(i) });
    ASSERT_EQ(many.replies->size(), std::size_t(Meeting::maxReplies));
    EXPECT_EQ(many.replies->front().text, "1");
    EXPECT_EQ(many.replies->back().text, "20");
}

TEST(Meeting, ClippedText)
{
    struct Case
    {
        QString text;
        int limit;
        QString expected;
    };
    const std::vector<Case> cases = {
        { "Call me back", 12, "Call me back" },
        { "Call me back", 11, u"Call me\u2026"_qs },
        { "Supercalifragilistic word", 5, u"Super\u2026"_qs },
        { "Hi there, how are you", 9, u"Hi there\u2026"_qs },
        { "End. Next part", 5, u"End\u2026"_qs },
        { "Hola, \u00bfqu\u00e9 tal?", 6, u"Hola\u2026"_qs },
        { "\u0645\u0631\u062d\u0628\u0627\u060c \u0643\u064a\u0641", 7,
            u"\u0645\u0631\u062d\u0628\u0627\u2026"_qs },
        // Grapheme clusters count once: e + combining acute is one character.
        { u"cafe\u0301 cafe\u0301"_qs, 9, u"cafe\u0301 cafe\u0301"_qs },
        { u"cafe\u0301 cafe\u0301 x"_qs, 9, u"cafe\u0301 cafe\u0301\u2026"_qs },
        { u"\U0001F600\U0001F600\U0001F600"_qs, 2, u"\U0001F600\U0001F600\u2026"_qs },
        { "  many   spaces here", 13, u"many spaces\u2026"_qs },
        { "", 0, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Meeting::clippedText(c.text, c.limit), c.expected)
            << c.text.toStdString() << " / " << c.limit;
}
