#include "core/insights/InsightsInput.h"

#include "core/history/DictationRecord.h"
#include "core/history/HistoryStore.h"
#include "core/history/SessionMeta.h"
#include "core/meetings/MeetingAskThread.h"
#include "core/meetings/MeetingStore.h"
#include "platform/fake/FakeLanguageIdentifier.h"

#include "tests/core/insights/InsightsFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

const QDateTime kStarted(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC);

DictationRecord row(std::optional<QString> marker, std::optional<QString> cleaned,
    std::optional<QString> raw = std::nullopt, const QString& folder = {})
{
    DictationRecord record;
    record.id = QStringLiteral("A");
    record.folder = folder;
    record.startedAt = kStarted;
    record.status = QStringLiteral("inserted");
    record.errorCode = std::move(marker);
    record.cleanedTranscript = std::move(cleaned);
    record.rawTranscript = std::move(raw);
    record.durationSeconds = 4;
    record.targetAppName = QStringLiteral("Mail");
    record.targetAppBundleID = QStringLiteral("org.gnome.Evolution");
    return record;
}

LanguageDetector noLanguage()
{
    return [](const QString&) { return std::optional<QString>(); };
}

struct KindCase
{
    const char* marker;
    bool dictation;
};

class HistoryRowKindTest : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(HistoryRowKindTest, MarkersTellDictationsApart)
{
    const DictationRecord record
        = row(QString::fromLatin1(GetParam().marker), QStringLiteral("three short words"));
    EXPECT_EQ(HistoryRow::isDictation(record), GetParam().dictation) << GetParam().marker;
    EXPECT_EQ(HistoryRow::dictationWords(record).has_value(), GetParam().dictation);
}

INSTANTIATE_TEST_SUITE_P(Markers, HistoryRowKindTest,
    ::testing::Values(KindCase { "voice_edit", false }, KindCase { "voice_edit_failed", false },
        KindCase { "ask", false }, KindCase { "ask_offline", false }, KindCase { "agent", false },
        KindCase { "agent_write", false }, KindCase { "reply", false },
        KindCase { "instruction_failed", false }, KindCase { "dictated_reply", false },
        // Only the whole marker "dictated_reply" is a reply.
        KindCase { "dictated_reply_failed", true }, KindCase { "snippet", true },
        KindCase { "network", true }, KindCase { "", true }));

TEST(HistoryRowTest, WordsComeFromTheSpokenSnippetElseTheCleanedElseTheRawText)
{
    EXPECT_EQ(
        HistoryRow::dictationWords(row(QStringLiteral("snippet"),
            QStringLiteral("221B Baker Street, London NW1 6XE"), QStringLiteral("add my address"))),
        3);
    EXPECT_EQ(HistoryRow::dictationWords(row(
                  std::nullopt, QStringLiteral("one\ttwo\nthree\u2003four"), QStringLiteral("x"))),
        4);
    EXPECT_EQ(
        HistoryRow::dictationWords(row(std::nullopt, std::nullopt, QStringLiteral("a b"))), 2);
    // A present but blank cleaned text is not passed over for the raw one.
    EXPECT_EQ(
        HistoryRow::dictationWords(row(std::nullopt, QStringLiteral("  "), QStringLiteral("a b"))),
        std::nullopt);
    EXPECT_EQ(HistoryRow::dictationWords(row(std::nullopt, std::nullopt)), std::nullopt);
}

TEST(InsightsRowCacheTest, KeyNamesIdStatusMarkerAndLengths)
{
    DictationRecord record = row(std::nullopt, QStringLiteral("twelve chars"));
    EXPECT_EQ(InsightsRowCache::key(record), QStringLiteral("A|inserted||12|-1"));
    record.errorCode = QStringLiteral("snippet");
    record.rawTranscript = QString();
    EXPECT_EQ(InsightsRowCache::key(record), QStringLiteral("A|inserted|snippet|12|0"));
}

class InsightsRowTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString folder(const char* name)
    {
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    QString agentFolder(AgentActivity::Kind kind, std::optional<QString> after)
    {
        const QString path = folder("agent");
        AgentActivity activity(kind, QStringLiteral("answer it"));
        activity.after = std::move(after);
        AgentActivity::write(activity, path);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(InsightsRowTest, AgentRowsReadTheirActivity)
{
    const QString five = QStringLiteral("Thanks, see you at five.");
    const struct
    {
        AgentActivity::Kind kind;
        std::optional<qint64> words;
    } cases[] = { { AgentActivity::Kind::edit, 5 }, { AgentActivity::Kind::write, 5 },
        { AgentActivity::Kind::answerWeb, 0 }, { AgentActivity::Kind::answerNotes, 0 },
        { AgentActivity::Kind::failed, std::nullopt } };
    for (const auto& c : cases) {
        const auto made = InsightsRowCache::makeRow(row(QStringLiteral("agent_edit"), std::nullopt,
                                                        std::nullopt, agentFolder(c.kind, five)),
            noLanguage());
        if (!c.words) {
            EXPECT_TRUE(std::holds_alternative<InsightsRowCache::Nothing>(made));
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<AgentEvent>(made));
        EXPECT_EQ(std::get<AgentEvent>(made), (AgentEvent { kStarted, c.kind, *c.words }));
    }
    // No "agent.json", or one that does not decode: nothing.
    EXPECT_TRUE(std::holds_alternative<InsightsRowCache::Nothing>(InsightsRowCache::makeRow(
        row(QStringLiteral("agent"), std::nullopt, std::nullopt, folder("none")), noLanguage())));
    const QString broken = folder("broken");
    QFile file(broken + QStringLiteral("/agent.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"kind\": 12");
    file.close();
    EXPECT_TRUE(std::holds_alternative<InsightsRowCache::Nothing>(InsightsRowCache::makeRow(
        row(QStringLiteral("agent"), std::nullopt, std::nullopt, broken), noLanguage())));
}

TEST_F(InsightsRowTest, VoiceEditsAndRowsWithoutText)
{
    EXPECT_EQ(InsightsRowCache::makeRow(
                  row(QStringLiteral("voice_edit"), QStringLiteral("shorter")), noLanguage()),
        InsightsRowCache::Row(InsightsRowCache::VoiceEdit { kStarted }));
    for (const char* marker : { "voice_edit_failed", "voice_edit_unchanged", "ask", "reply" })
        EXPECT_TRUE(std::holds_alternative<InsightsRowCache::Nothing>(InsightsRowCache::makeRow(
            row(QLatin1String(marker), QStringLiteral("some text")), noLanguage())))
            << marker;
    EXPECT_TRUE(std::holds_alternative<InsightsRowCache::Nothing>(
        InsightsRowCache::makeRow(row(std::nullopt, QStringLiteral(" \n ")), noLanguage())));
}

TEST_F(InsightsRowTest, DictationsCarryRulesSnippetsAndALanguageFromFiveWords)
{
    const QString session = folder("session");
    SessionMeta meta(QUuid::createUuid(), kStarted, SessionMeta::Status::inserted);
    meta.appliedRules = QStringList { QStringLiteral("teh \u2192 the") };
    ASSERT_TRUE(meta.write(session));

    FakeLanguageIdentifier identifier;
    identifier.setFallback({ { QStringLiteral("zh-Hant"), 0.6 } });
    const LanguageDetector detector
        = [&](const QString& text) { return InsightsInput::detectLanguage(text, identifier); };

    const QString expanded = QStringLiteral("221B Baker Street, London NW1 6XE");
    const auto made = InsightsRowCache::makeRow(
        row(QStringLiteral("snippet"), expanded, QStringLiteral("add my address"), session),
        detector);
    ASSERT_TRUE(std::holds_alternative<DictationUse>(made));
    const DictationUse& use = std::get<DictationUse>(made);
    EXPECT_EQ(use.words, 3);
    EXPECT_TRUE(use.isSnippet);
    EXPECT_EQ(use.appliedRules, QStringList { QStringLiteral("teh \u2192 the") });
    // Three spoken words: too few for a language.
    EXPECT_EQ(use.language, std::nullopt);
    EXPECT_EQ(use.appName, QStringLiteral("Mail"));
    EXPECT_EQ(use.durationSeconds, 4);

    const auto five = InsightsRowCache::makeRow(
        row(std::nullopt, QStringLiteral("one two three four five"), std::nullopt, folder("x")),
        detector);
    EXPECT_EQ(std::get<DictationUse>(five).language, QStringLiteral("zh"));
    EXPECT_TRUE(std::get<DictationUse>(five).appliedRules.isEmpty());
    const auto four = InsightsRowCache::makeRow(
        row(std::nullopt, QStringLiteral("one two three four")), detector);
    EXPECT_EQ(std::get<DictationUse>(four).language, std::nullopt);
}

TEST(InsightsInputTest, DetectionNeedsAProbabilityOfSixTenths)
{
    FakeLanguageIdentifier identifier;
    identifier.setHypotheses(QStringLiteral("a"), { { QStringLiteral("pt-BR"), 0.6 } });
    identifier.setHypotheses(QStringLiteral("b"), { { QStringLiteral("fr"), 0.59 } });
    EXPECT_EQ(InsightsInput::detectLanguage(QStringLiteral("a"), identifier), QStringLiteral("pt"));
    EXPECT_EQ(InsightsInput::detectLanguage(QStringLiteral("b"), identifier), std::nullopt);
    EXPECT_EQ(InsightsInput::detectLanguage(QStringLiteral("c"), identifier), std::nullopt);
}

TEST_F(InsightsRowTest, TheCacheReadsEachRowOnceAndAChangedRowAgain)
{
    const QString session = folder("cached");
    SessionMeta meta(QUuid::createUuid(), kStarted, SessionMeta::Status::inserted);
    meta.appliedRules = QStringList { QStringLiteral("a \u2192 b") };
    ASSERT_TRUE(meta.write(session));
    DictationRecord record
        = row(std::nullopt, QStringLiteral("one two three four five"), std::nullopt, session);
    int detected = 0;
    const LanguageDetector detector = [&](const QString&) {
        ++detected;
        return std::optional(QStringLiteral("en"));
    };
    InsightsRowCache cache;
    const auto first = InsightsInput::historyInputs({ record }, detector, &cache);
    ASSERT_TRUE(QDir(session).removeRecursively());
    const auto second = InsightsInput::historyInputs({ record }, detector, &cache);
    EXPECT_EQ(first, second);
    EXPECT_EQ(detected, 1);
    ASSERT_EQ(second.dictations.size(), 1u);
    EXPECT_EQ(second.dictations[0].appliedRules.size(), 1);

    record.cleanedTranscript = QStringLiteral("one two three four five six");
    const auto changed = InsightsInput::historyInputs({ record }, detector, &cache);
    EXPECT_EQ(detected, 2);
    EXPECT_EQ(changed.dictations[0].words, 6);
    EXPECT_TRUE(changed.dictations[0].appliedRules.isEmpty());
    EXPECT_EQ(cache.size(), 2);
}

TEST(InsightsInputTest, HistoryInputsKeepTheRowsOrderByKind)
{
    DictationRecord a = row(std::nullopt, QStringLiteral("first"));
    DictationRecord b = row(QStringLiteral("voice_edit"), QStringLiteral("shorter"));
    DictationRecord c = row(std::nullopt, QStringLiteral("second one"));
    c.id = QStringLiteral("C");
    c.startedAt = kStarted.addSecs(-60);
    const auto inputs = InsightsInput::historyInputs({ a, b, c }, noLanguage());
    ASSERT_EQ(inputs.dictations.size(), 2u);
    EXPECT_EQ(inputs.dictations[0].words, 1);
    EXPECT_EQ(inputs.dictations[1].words, 2);
    EXPECT_EQ(inputs.voiceEdits, std::vector<QDateTime> { kStarted });
    EXPECT_TRUE(inputs.agent.empty());
}

// Past the threshold the rows are made on several threads: nothing is lost or reordered, and
// the cache ends up with every row.
TEST(InsightsInputTest, ManyRowsComeOutAsOneByOneInTheirOrder)
{
    const LanguageDetector detector = [](const QString& text) {
        return text.size() % 2 ? std::optional(QStringLiteral("en")) : std::nullopt;
    };
    std::vector<DictationRecord> rows;
    InsightsInput::HistoryInputs oneByOne;
    for (size_t i = 0; i < InsightsInput::parallelMinimumRows * 3 + 7; ++i) {
        const bool edit = i % 5 == 0;
        DictationRecord record
            = row(edit ? std::optional(QStringLiteral("voice_edit")) : std::nullopt,
                QStringLiteral("word ").repeated(int(i % 9) + 1).trimmed());
        record.id = QString::number(i);
        record.startedAt = kStarted.addSecs(-qint64(i));
        const auto single = InsightsInput::historyInputs({ record }, detector);
        oneByOne.dictations.insert(
            oneByOne.dictations.end(), single.dictations.begin(), single.dictations.end());
        oneByOne.voiceEdits.insert(
            oneByOne.voiceEdits.end(), single.voiceEdits.begin(), single.voiceEdits.end());
        rows.push_back(record);
    }
    InsightsRowCache cache;
    EXPECT_EQ(InsightsInput::historyInputs(rows, detector, &cache), oneByOne);
    EXPECT_EQ(cache.size(), qsizetype(rows.size()));
    EXPECT_EQ(InsightsInput::historyInputs(rows, detector, &cache), oneByOne);
}

class InsightsGatherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString recordings = dir.filePath(QStringLiteral("recordings"));
        ASSERT_TRUE(QDir().mkpath(recordings));
        auto opened
            = HistoryStore::open(dir.filePath(QStringLiteral("history.sqlite")), recordings);
        ASSERT_TRUE(opened);
        history = *opened;
    }

    Meeting meeting(const QDateTime& startedAt, Meeting::Status status)
    {
        Meeting m(QUuid::createUuid(), startedAt, false);
        m.status = status;
        m.duration = 600;
        m.actionItems = { QStringLiteral("Ann: send the deck") };
        m.transcript = { { QStringLiteral("Ann"), QStringLiteral("I'll send the deck."), 0.0 } };
        return m;
    }

    QTemporaryDir dir;
    std::shared_ptr<HistoryStore> history;
};

TEST_F(InsightsGatherTest, ReadyMeetingsThatAreNoDemosGiveEventsAndAnswers)
{
    const MeetingStore store(dir.filePath(QStringLiteral("meetings")));
    Meeting ready = meeting(kStarted, Meeting::Status::ready());
    ready.decisions = QStringList { QStringLiteral("ship"), QStringLiteral("wait") };
    ready.kindRaw = QStringLiteral("podcast");
    ready.replies = std::vector<Meeting::SavedReply> { { QStringLiteral("Sure."),
        QStringLiteral("en"), QString(), kStarted } };
    ASSERT_TRUE(store.save(ready));
    MeetingAskThread asks;
    asks.exchanges.push_back({ QUuid::createUuid(), QStringLiteral("who?"), QStringLiteral("Ann"),
        kStarted.addSecs(3600) });
    asks.save(ready.id, store);

    Meeting voice = meeting(kStarted.addSecs(-86'400), Meeting::Status::ready());
    voice.setKind(Meeting::Kind::voiceMessage);
    voice.translations = std::vector<Meeting::SavedTranslation> { { QStringLiteral("de"),
        QStringLiteral("Hallo") } };
    ASSERT_TRUE(store.save(voice));

    Meeting demo = meeting(kStarted.addSecs(60), Meeting::Status::ready());
    demo.isDemo = true;
    ASSERT_TRUE(store.save(demo));
    asks.save(demo.id, store);
    ASSERT_TRUE(store.save(meeting(kStarted.addSecs(120), Meeting::Status::processing())));
    // Nothing was said: no notes, no meeting to count.
    Meeting silent = meeting(kStarted.addSecs(180), Meeting::Status::ready());
    silent.transcript.clear();
    silent.actionItems.clear();
    ASSERT_TRUE(store.save(silent));

    const auto inputs = InsightsInput::meetingInputs(store);
    ASSERT_EQ(inputs.meetings.size(), 2u);
    EXPECT_EQ(
        inputs.meetings[0], (MeetingEvent { kStarted, Meeting::Kind::meeting, 600, 1, 2, 0, 1 }));
    EXPECT_EQ(inputs.meetings[1],
        (MeetingEvent { kStarted.addSecs(-86'400), Meeting::Kind::voiceMessage, 600, 1, 0, 1, 0 }));
    EXPECT_EQ(inputs.answers, std::vector<QDateTime> { kStarted.addSecs(3600) });
}

TEST_F(InsightsGatherTest, GatherAssemblesEveryListAndAnUnreadableLogGivesNone)
{
    SessionMeta meta(QUuid::createUuid(), kStarted, SessionMeta::Status::inserted);
    meta.cleanedTranscript = QStringLiteral("one two three");
    const QString folder
        = history->recordingsFolder() + QLatin1Char('/') + SessionMeta::idText(meta.id);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(meta.write(folder));
    history->upsert(meta, folder);

    const QString logPath = dir.filePath(QStringLiteral("writing-tools-log.json"));
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("[{\"at\": 1, \"words\": 3}]");
    log.close();

    const QDateTime learned = kStarted.addDays(-3);
    const InsightsInput input
        = InsightsInput::gather(*history, MeetingStore(dir.filePath(QStringLiteral("no-meetings"))),
            { learned }, WritingToolsLog(logPath), false);
    ASSERT_EQ(input.dictations.size(), 1u);
    EXPECT_EQ(input.dictations[0].words, 3);
    EXPECT_EQ(input.dictations[0].language, std::nullopt);
    EXPECT_TRUE(input.meetings.empty());
    EXPECT_TRUE(input.writingTools.empty());
    EXPECT_EQ(input.learnedWords, std::vector<QDateTime> { learned });
    EXPECT_EQ(input.earliestDate(), learned);
}

TEST(InsightsInputTest, EarliestDateOfAllSevenLists)
{
    EXPECT_EQ(InsightsInput::empty().earliestDate(), std::nullopt);
    InsightsInput input;
    input.learnedWords = { kStarted };
    EXPECT_EQ(input.earliestDate(), kStarted);
    input.writingTools = { { kStarted.addSecs(-5), QStringLiteral("proofread"), 3 } };
    input.agent = { { kStarted.addSecs(5), AgentActivity::Kind::write, 2 } };
    EXPECT_EQ(input.earliestDate(), kStarted.addSecs(-5));
}

TEST(InsightsPeriodTest, RawValuesTitlesAndOnlyExactNames)
{
    const struct
    {
        InsightsPeriod period;
        const char* raw;
        const char* title;
    } cases[] = { { InsightsPeriod::week, "week", "This week" },
        { InsightsPeriod::month, "month", "This month" },
        { InsightsPeriod::allTime, "allTime", "All time" } };
    for (const auto& c : cases) {
        EXPECT_EQ(rawValue(c.period), QLatin1String(c.raw));
        EXPECT_EQ(title(c.period), QLatin1String(c.title));
        EXPECT_EQ(insightsPeriod(QLatin1String(c.raw)), c.period);
    }
    for (const char* raw : { "Week", "week ", "alltime", "" })
        EXPECT_EQ(insightsPeriod(QLatin1String(raw)), std::nullopt) << raw;
}

} // namespace
} // namespace lumavert
