#include "app/library/HistoryPageModel.h"

#include "core/cloud/PcmAudioFile.h"
#include "core/foundation/DictionaryStore.h"
#include "core/history/SessionMeta.h"
#include "platform/fake/FakeAudioPlayer.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeLanguageIdentifier.h"
#include "tests/app/library/HistoryFakes.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using test::dictation;

class HistoryPageModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        source = std::make_shared<test::FakeHistorySource>();
        output = std::make_shared<FakeAudioPlayer>();
        model = std::make_unique<HistoryPageModel>(HistoryPageModel::Services {
            source, std::make_unique<test::ManualJobs>(&jobs), nullptr, output, &clock, nullptr });
    }

    // Runs the waiting loads, oldest first, and delivers their results.
    void runJobs()
    {
        auto waiting = std::exchange(jobs, {});
        for (auto& job : waiting)
            job();
        QCoreApplication::sendPostedEvents();
    }
    void store(int count, const QString& status = QStringLiteral("inserted"))
    {
        for (int i = 0; i < count; ++i)
            source->stored.push_back(dictation(QStringLiteral("r%1").arg(i),
                QStringLiteral("text %1").arg(i), clock.now().addSecs(-60 * i), status));
    }
    QStringList shownIds() const
    {
        QStringList ids;
        for (const auto& row : model->rows()->rows())
            ids << row.key;
        return ids;
    }

    FakeClock clock;
    std::shared_ptr<test::FakeHistorySource> source;
    std::shared_ptr<FakeAudioPlayer> output;
    std::vector<std::function<void()>> jobs;
    std::unique_ptr<HistoryPageModel> model;
};

TEST_F(HistoryPageModelTest, LoadsAtOnceWhenShownThenOnceAfterTyping)
{
    store(3);
    model->shown();
    EXPECT_EQ(jobs.size(), 1u);
    runJobs();
    EXPECT_TRUE(model->loaded());
    EXPECT_EQ(model->rows()->count(), 3);

    for (const char* typed : { "t", "te", "tex" }) {
        model->setQuery(QString::fromLatin1(typed));
        clock.advance(50ms);
    }
    EXPECT_TRUE(jobs.empty());
    clock.advance(70ms);
    ASSERT_EQ(jobs.size(), 1u);
    runJobs();
    EXPECT_EQ(source->searches.back(), QStringLiteral("tex"));

    model->setQuery(QString());
    EXPECT_EQ(jobs.size(), 1u) << "emptying the field loads at once";
}

TEST_F(HistoryPageModelTest, OnlyTheNewestLoadIsAppliedWhateverOrderResultsArriveIn)
{
    source->stored = { dictation("a", "alpha", clock.now()), dictation("b", "beta", clock.now()) };
    model->shown();
    runJobs();
    model->setQuery(QStringLiteral("alp"));
    clock.advance(120ms);
    model->setQuery(QStringLiteral("bet"));
    clock.advance(120ms);
    ASSERT_EQ(jobs.size(), 2u);
    auto waiting = std::exchange(jobs, {});
    waiting[1]();
    waiting[0]();
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(shownIds(), QStringList { QStringLiteral("b") });
}

TEST_F(HistoryPageModelTest, AReloadIsADiffThatKeepsTheOpenRow)
{
    store(3);
    model->shown();
    runJobs();
    model->toggleExpanded(QStringLiteral("r1"));
    QPersistentModelIndex open(model->rows()->index(1));
    QSignalSpy resets(model->rows(), &QAbstractItemModel::modelReset);
    source->stored.insert(source->stored.begin(), dictation("new", "newest", clock.now()));
    model->historyChanged();
    clock.advance(250ms);
    runJobs();

    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(model->expandedId(), QStringLiteral("r1"));
    ASSERT_TRUE(open.isValid());
    EXPECT_EQ(open.row(), 2);
    EXPECT_EQ(open.data(Qt::UserRole).toString(), QStringLiteral("r1"));
}

TEST_F(HistoryPageModelTest, ABurstOfStoreWritesReloadsOnceAndOnlyTwoSettingsReload)
{
    model->shown();
    runJobs();
    for (int i = 0; i < 3; ++i) {
        model->historyChanged();
        clock.advance(100ms);
    }
    EXPECT_TRUE(jobs.empty());
    clock.advance(150ms);
    EXPECT_EQ(jobs.size(), 1u);
    runJobs();

    model->settingChanged(QStringLiteral("soundEffects"));
    EXPECT_TRUE(jobs.empty());
    source->key = HotkeyKey::rightOption;
    model->settingChanged(QStringLiteral("hotkeyKey"));
    runJobs();
    EXPECT_EQ(model->texts().value("hotkeyName").toString(), QStringLiteral("Right Alt"));
    model->settingChanged(QStringLiteral("audioRetentionDays"));
    EXPECT_EQ(jobs.size(), 1u);
}

TEST_F(HistoryPageModelTest, ActivityIsReadOnceUntilTheHistoryChanges)
{
    model->shown();
    runJobs();
    model->setQuery(QStringLiteral("x"));
    clock.advance(120ms);
    runJobs();
    EXPECT_EQ(source->sampleReads, 1);
    model->historyChanged();
    clock.advance(250ms);
    runJobs();
    EXPECT_EQ(source->sampleReads, 2);
}

TEST_F(HistoryPageModelTest, TheCapNoticeShowsAtTheLimitOnly)
{
    for (const auto& [count, capped] :
        std::vector<std::pair<int, bool>> { { 499, false }, { 500, true }, { 700, true } }) {
        source->stored.clear();
        store(count);
        model->historyChanged();
        clock.advance(250ms);
        runJobs();
        EXPECT_EQ(model->capped(), capped) << count;
        EXPECT_LE(model->rows()->count(), HistoryPageModel::loadLimit);
    }
    EXPECT_EQ(model->texts().value("capNotice").toString(),
        QStringLiteral("Showing your latest 500. Search to reach older dictations."));
}

TEST_F(HistoryPageModelTest, AFailingQuerySaysTheDictationsAreUnavailable)
{
    store(2);
    model->shown();
    runJobs();
    source->failQuery = true;
    model->historyChanged();
    clock.advance(250ms);
    runJobs();

    EXPECT_TRUE(model->unavailable());
    EXPECT_FALSE(model->emptyHistory() && !model->unavailable());
    EXPECT_EQ(model->texts().value("unavailable").toString(),
        QStringLiteral("Your dictations are unavailable"));
}

TEST_F(HistoryPageModelTest, AFailedDeleteBringsTheRowBackAndSaysSo)
{
    store(3);
    model->shown();
    runJobs();
    source->refuseRemove = true;
    model->remove(QStringLiteral("r1"));

    EXPECT_EQ(shownIds(), (QStringList { "r0", "r1", "r2" }));
    EXPECT_EQ(model->toast(), HistoryPageModel::deleteFailedText);
    clock.advance(2s);
    EXPECT_TRUE(model->toast().isEmpty());

    source->refuseRemove = false;
    model->remove(QStringLiteral("r1"));
    EXPECT_EQ(shownIds(), (QStringList { "r0", "r2" }));
    EXPECT_TRUE(model->toast().isEmpty());
}

TEST_F(HistoryPageModelTest, DeletingThePlayingRecordStopsPlaybackFirst)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("s1"));
    QDir().mkpath(folder);
    const std::vector<qint16> samples(16000, 0);
    ASSERT_TRUE(PcmAudioFile::writeCaf(QDir(folder).filePath("audio.caf"), 16000, 1, samples));
    auto r = dictation("s1", "spoken", clock.now());
    r.folder = folder;
    source->stored = { r };
    model->shown();
    runJobs();
    model->togglePlay(QStringLiteral("s1"));
    ASSERT_EQ(model->player()->playingId(), QStringLiteral("s1"));
    ASSERT_EQ(output->played.size(), 1u);
    EXPECT_EQ(output->played[0]->samples.size(), 32000);

    model->remove(QStringLiteral("s1"));
    EXPECT_TRUE(model->player()->playingId().isEmpty());
    EXPECT_FALSE(output->playing);
}

TEST_F(HistoryPageModelTest, DiscardLeavesRecordsUnderRetryAlone)
{
    source->stored = { dictation("f1", "", clock.now(), "failed"),
        dictation("f2", "", clock.now(), "queuedForRetry"), dictation("ok", "fine", clock.now()) };
    model->shown();
    runJobs();
    EXPECT_EQ(model->failedCount(), 2);
    QSignalSpy retries(model.get(), &HistoryPageModel::retryRequested);
    model->retry(QStringLiteral("f1"));
    model->retry(QStringLiteral("f1"));
    EXPECT_EQ(retries.count(), 1);

    model->discardFailed();
    EXPECT_EQ(source->removed, std::vector<QString> { QStringLiteral("f2") });
    EXPECT_EQ(shownIds(), (QStringList { "f1", "ok" }));
    // The retry's own time-out ends, so nothing is left waiting when the test goes.
    clock.advance(std::chrono::seconds(46));
}

TEST_F(HistoryPageModelTest, ARetrySettlesByWhatTheNextLoadShows)
{
    source->stored = { dictation("a", "", clock.now(), "failed"),
        dictation("b", "", clock.now(), "failed"), dictation("c", "", clock.now(), "failed") };
    model->shown();
    runJobs();
    for (const char* id : { "a", "b", "c" })
        model->retry(QString::fromLatin1(id));
    source->stored[0].cleanedTranscript = QStringLiteral("now with text");
    source->stored[1].errorCode = QStringLiteral("network");
    model->historyChanged();
    clock.advance(250ms);
    runJobs();

    EXPECT_EQ(model->retryPhase("a"), QStringLiteral("done"));
    EXPECT_EQ(model->retryPhase("b"), QString()) << "changed without text";
    EXPECT_EQ(model->retryPhase("c"), QStringLiteral("working")) << "unchanged";
    model->setFilter(QStringLiteral("failed"));
    EXPECT_TRUE(shownIds().contains(QStringLiteral("a"))) << "stays in view while it succeeds";
    clock.advance(1200ms);
    EXPECT_EQ(model->retryPhase("a"), QString());
    clock.advance(45s);
    EXPECT_EQ(model->retryPhase("c"), QString());
}

// A row's details are read once while it lives, and again from its files when it opens again:
// a record whose session file changed in between shows what it says now.
TEST_F(HistoryPageModelTest, AnOpeningRowReadsItsDetailsAgain)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("session"));
    QDir().mkpath(folder);
    const auto writeReceipt = [&](SentItem::Kind kind) {
        SessionMeta meta(QUuid::createUuid(), clock.now(), SessionMeta::Status::inserted);
        meta.sent = DictationReceipt({ SentItem(kind, "gemini", "flash", "transcription") }, false);
        ASSERT_TRUE(meta.write(folder));
    };
    writeReceipt(SentItem::Kind::audioUpload);
    auto record = dictation(QStringLiteral("one"), QStringLiteral("Hello"), clock.now());
    record.folder = folder;
    source->stored = { record };
    model->shown();
    runJobs();

    const QStringList first = model->details(QStringLiteral("one")).value("sent").toStringList();
    ASSERT_FALSE(first.isEmpty());
    writeReceipt(SentItem::Kind::text);
    EXPECT_EQ(model->details(QStringLiteral("one")).value("sent").toStringList(), first);
    const QStringList again
        = model->reloadDetails(QStringLiteral("one")).value("sent").toStringList();
    EXPECT_NE(again, first);
    EXPECT_EQ(model->details(QStringLiteral("one")).value("sent").toStringList(), again);
}

// The details say what was said only when the text came out unlike it, translated or organised,
// and never after the finishing failed; a rule whose word was learned says so on its why line.
TEST_F(HistoryPageModelTest, DetailsGiveTheSpokenWordsAndTheLearnedRules)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* id;
        std::optional<QString> translation;
        std::optional<QString> finishing;
        bool spoken;
    };
    const Case cases[] = {
        { "translated", QStringLiteral("done"), std::nullopt, true },
        { "organized", std::nullopt, QStringLiteral("organize"), true },
        { "failedFinishing", QStringLiteral("done"), QStringLiteral("failed"), false },
        { "timedOut", std::nullopt, QStringLiteral("timeout"), false },
        { "polished", std::nullopt, QStringLiteral("polish"), false },
        { "plain", std::nullopt, std::nullopt, false },
    };
    std::vector<DictationRecord> records;
    for (const Case& c : cases) {
        const QString folder = dir.filePath(QString::fromLatin1(c.id));
        QDir().mkpath(folder);
        SessionMeta meta(QUuid::createUuid(), clock.now(), SessionMeta::Status::inserted);
        meta.spokenTranscript = QStringLiteral("Hallo Welt");
        meta.translation = c.translation;
        meta.finishing = c.finishing;
        meta.appliedRules = QStringList { QStringLiteral("jon → John") };
        ASSERT_TRUE(meta.write(folder));
        auto record = dictation(QString::fromLatin1(c.id), QStringLiteral("Hello world"),
            clock.now().addSecs(-qint64(records.size())));
        record.folder = folder;
        records.push_back(record);
    }
    source->stored = records;
    model->shown();
    runJobs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QVariantMap details = model->details(QString::fromLatin1(c.id));
        EXPECT_EQ(details.value("spokenBeforeTranslation").toString(),
            c.spoken ? QStringLiteral("Hallo Welt") : QString());
        EXPECT_FALSE(details.value("timing").toString().isEmpty());
    }
    const QStringList unlearned
        = model->details(QStringLiteral("plain")).value("why").toStringList();
    EXPECT_FALSE(unlearned.join('\n').contains(QStringLiteral("(learned)")))
        << unlearned.join('\n').toStdString();

    ASSERT_TRUE(DictionaryStore::learn(QStringLiteral("John"), QStringLiteral("jon")));
    const QStringList why
        = model->reloadDetails(QStringLiteral("plain")).value("why").toStringList();
    EXPECT_TRUE(why.join('\n').contains(QStringLiteral("jon → John (learned)")))
        << why.join('\n').toStdString();
}

TEST_F(HistoryPageModelTest, SectionsAndFiltersCutTheLoadedRecords)
{
    auto agent = dictation("ag", "asked", clock.now());
    agent.errorCode = QStringLiteral("agent_answer");
    source->stored
        = { agent, dictation("f", "", clock.now(), "failed"), dictation("d", "done", clock.now()) };
    model->shown();
    runJobs();
    model->toggleExpanded(QStringLiteral("d"));

    struct Case
    {
        const char* section;
        const char* filter;
        QStringList shown;
    };
    for (const Case& c : { Case { "all", "all", { "ag", "f", "d" } },
             Case { "dictations", "all", { "f", "d" } }, Case { "agent", "failed", { "ag" } },
             Case { "dictations", "failed", { "f" } }, Case { "all", "withAudio", {} } }) {
        model->setSection(QString::fromLatin1(c.section));
        model->setFilter(QString::fromLatin1(c.filter));
        EXPECT_EQ(shownIds(), c.shown) << c.section << " " << c.filter;
    }
    EXPECT_TRUE(model->expandedId().isEmpty()) << "a section change closes the open row";
    EXPECT_EQ(model->failedCount(), 1) << "an agent entry is never a failed take";

    HistoryPageModel again(HistoryPageModel::Services {
        source, std::make_unique<test::ManualJobs>(&jobs), nullptr, output, &clock, nullptr });
    EXPECT_EQ(again.section(), QStringLiteral("all")) << "the last stored section";
}

TEST_F(HistoryPageModelTest, AJumpWaitsForThePageAndIsTakenOnce)
{
    model->jumpTo(QStringLiteral("first five words"));
    EXPECT_TRUE(jobs.empty());
    model->shown();
    EXPECT_EQ(model->query(), QStringLiteral("first five words"));
    clock.advance(120ms);
    runJobs();
    EXPECT_EQ(source->searches.back(), QStringLiteral("first five words"));
    model->hidden();
    model->shown();
    EXPECT_EQ(model->query(), QStringLiteral("first five words"));
}

TEST_F(HistoryPageModelTest, PlaybackTicksWhilePlayingAndEndsWithTheSound)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("s"));
    QDir().mkpath(folder);
    ASSERT_TRUE(PcmAudioFile::writeCaf(
        QDir(folder).filePath("audio.caf"), 8000, 1, std::vector<qint16>(16000, 1)));
    auto r = dictation("s", "spoken", clock.now());
    r.folder = folder;
    auto silent = dictation("gone", "no audio", clock.now());
    source->stored = { r, silent };
    model->shown();
    runJobs();

    model->togglePlay(QStringLiteral("gone"));
    EXPECT_TRUE(model->player()->playingId().isEmpty()) << "a missing file plays nothing";

    model->togglePlay(QStringLiteral("s"));
    EXPECT_DOUBLE_EQ(model->player()->length(), 2.0);
    QSignalSpy ticks(model->player(), &HistoryAudioPlayer::tick);
    output->at = 0.5;
    clock.advance(1s);
    EXPECT_EQ(ticks.count(), 30);
    EXPECT_DOUBLE_EQ(model->player()->elapsed(), 0.5);
    output->finish();
    clock.advance(40ms);
    EXPECT_TRUE(model->player()->playingId().isEmpty());
    const int after = ticks.count();
    clock.advance(1s);
    EXPECT_EQ(ticks.count(), after) << "no ticks once stopped";

    model->togglePlay(QStringLiteral("s"));
    model->hidden();
    EXPECT_TRUE(model->player()->playingId().isEmpty()) << "leaving the page stops playback";
}

TEST_F(HistoryPageModelTest, TheDictionaryPromptAddsTrimmedTermsAndSaysWhatHappened)
{
    source->stored = { dictation("a", "text", clock.now()) };
    model->shown();
    runJobs();
    struct Case
    {
        QString typed;
        QString toast;
    };
    const QString sixty(60, QLatin1Char('x'));
    for (const Case& c : { Case { "  Lumavert  ", "Added “Lumavert” to your Dictionary" },
             Case { "lumavert", "“lumavert” is already in your Dictionary" },
             Case { sixty, "Added “" + sixty + "” to your Dictionary" },
             Case { sixty + "y", "Keep Dictionary words under 60 characters" },
             Case { "   ", "" } }) {
        model->openDictionaryPrompt(QStringLiteral("a"));
        EXPECT_TRUE(model->dictionaryPromptOpen());
        clock.advance(2s);
        model->commitDictionaryTerm(c.typed);
        EXPECT_FALSE(model->dictionaryPromptOpen());
        EXPECT_EQ(model->toast(), c.toast) << c.typed.toStdString();
    }
}

TEST_F(HistoryPageModelTest, TheDataSheetHasEightSectionsInTheDesktopsWords)
{
    const QStringList texts = model->dataSheetSections();
    ASSERT_EQ(texts.size(), 16);
    EXPECT_EQ(texts[6], QStringLiteral("Ask Lumavert"));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("Ask Lumavert (your talk key")));
    for (int body : { 5, 7 })
        EXPECT_TRUE(
            texts[body].contains(QStringLiteral("through the desktop's accessibility interface")));
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(QStringLiteral("Mac")) || text.contains(QStringLiteral("macOS")))
            << text.toStdString();
}

// The usual language comes from the first hundred records the load found; a row in another
// language carries its name, each text asked about once.
TEST_F(HistoryPageModelTest, LanguageChipsAgainstTheUsualLanguageOfTheFirstLoadedRecords)
{
    auto languages = std::make_shared<FakeLanguageIdentifier>();
    languages->setFallback({ { "en", 0.9 } });
    model = std::make_unique<HistoryPageModel>(HistoryPageModel::Services {
        source, std::make_unique<test::ManualJobs>(&jobs), nullptr, output, &clock, languages });
    // Newest first: 60 German, 40 English, then 300 more English beyond the first hundred.
    for (int i = 0; i < 400; ++i) {
        const QString text = i < 60 ? QStringLiteral("ich bin hier %1").arg(i)
                                    : QStringLiteral("here I am %1").arg(i);
        if (i < 60)
            languages->setHypotheses(text, { { "de", 0.9 } });
        source->stored.push_back(
            dictation(QStringLiteral("r%1").arg(i), text, clock.now().addSecs(-60 * i)));
    }
    source->stored.push_back(dictation("short", "ja ja", clock.now().addSecs(-60 * 500)));
    const auto chipOf = [&](const QString& id) {
        const auto found = model->record(id);
        return found ? model->languageName(found->text()) : QStringLiteral("<not loaded>");
    };
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    model->shown();
    runJobs();
    EXPECT_EQ(model->usualLanguage(), QStringLiteral("de"));
    EXPECT_EQ(chipOf("r0"), QString());
    EXPECT_EQ(chipOf("r70"), QStringLiteral("English"));
    EXPECT_EQ(chipOf("r399"), QStringLiteral("English"));
    EXPECT_EQ(chipOf("short"), QString());
    const qsizetype asked = languages->askedTexts().size();
    chipOf("r70");
    EXPECT_EQ(languages->askedTexts().size(), asked);

    // A search takes the usual language from what it found.
    model->setQuery("here");
    clock.advance(HistoryPageModel::typingDelay);
    runJobs();
    EXPECT_EQ(model->usualLanguage(), QStringLiteral("en"));
    EXPECT_EQ(chipOf("r70"), QString());

    model->setQuery("hier");
    clock.advance(HistoryPageModel::typingDelay);
    runJobs();
    EXPECT_EQ(model->usualLanguage(), QStringLiteral("de"));
    EXPECT_EQ(chipOf("r5"), QString());
    QLocale::setDefault(before);
}

} // namespace
} // namespace lumavert
