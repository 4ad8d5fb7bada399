#include "app/library/DictionaryPageModel.h"
#include "core/finishing/LearningLedger.h"
#include "core/foundation/DictionaryStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/history/HistoryStore.h"
#include "core/history/SessionMeta.h"
#include "platform/fake/FakeCalendarSource.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileDialogs.h"
#include "platform/fake/FakeSpellChecker.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

QString repeated(const QString& piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

class DictionaryPageModelTest : public ::testing::Test
{
protected:
    void SetUp() override { test::freshDefaults(); }

    std::unique_ptr<DictionaryPageModel> makePage(DictionaryPageModel::Services services)
    {
        return std::make_unique<DictionaryPageModel>(std::move(services));
    }
    std::unique_ptr<DictionaryPageModel> makePage()
    {
        DictionaryPageModel::Services services { clock };
        services.dialogs = dialogs;
        return makePage(std::move(services));
    }
    static void store(const QStringList& terms)
    {
        for (const QString& term : terms)
            ASSERT_TRUE(DictionaryStore::add(term));
    }
    // A further entry, also of a term already stored.
    static void addEntry(const QString& term, const QString& misspelling)
    {
        auto all = DictionaryStore::entries();
        all << DictionaryEntry::make(term, misspelling, QDateTime::currentDateTimeUtc());
        DictionaryStore::save(all);
    }
    static QStringList storedTerms()
    {
        QStringList terms;
        for (const auto& entry : DictionaryStore::entries())
            terms << entry.term;
        return terms;
    }
    static QStringList visibleTerms(const DictionaryPageModel& page)
    {
        QStringList terms;
        for (const auto& row : page.visibleRows())
            terms << row.term;
        return terms;
    }
    static QString rowId(const DictionaryPageModel& page, const QString& term)
    {
        for (int i = 0; i < page.rowCount(); ++i) {
            const QModelIndex index = page.index(i);
            if (page.data(index, DictionaryPageModel::TermRole).toString() == term)
                return page.data(index, DictionaryPageModel::IdRole).toString();
        }
        return {};
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static void waitForFileWork(DictionaryPageModel& page, const std::function<void()>& start)
    {
        QSignalSpy done(&page, &DictionaryPageModel::fileWorkDone);
        start();
        ASSERT_TRUE(test::spinUntil([&] { return done.count() > 0; }));
    }
    static QString importFile(
        DictionaryPageModel& page, FakeFileDialogs& dialogs, const QString& path)
    {
        dialogs.openAnswer = path;
        waitForFileWork(page, [&] { page.importCSV(); });
        return page.toastMessage();
    }

    FakeClock clock;
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    QTemporaryDir folder;
};

TEST_F(DictionaryPageModelTest, SearchIsOfferedFromNineRowsOn)
{
    for (const int rows : { 8, 9 }) {
        test::freshDefaults();
        QStringList terms;
        for (int i = 0; i < rows; ++i)
            terms << QStringLiteral("Word%1").arg(i);
        store(terms);
        // Two entries of one term are one row.
        addEntry(QStringLiteral("word0"), QStringLiteral("wrd"));
        auto page = makePage();
        EXPECT_EQ(page->rowTotal(), rows);
        EXPECT_EQ(page->searchAvailable(), rows >= 9) << rows;
    }
}

TEST_F(DictionaryPageModelTest, SearchFindsTermsAndMisspellingsIgnoringCase)
{
    const QDateTime t = QDateTime::currentDateTimeUtc();
    DictionaryStore::save({ DictionaryEntry::make("Kubernetes", std::nullopt, t.addSecs(-120)),
        DictionaryEntry::make("Grafana", std::nullopt, t.addSecs(-60)),
        DictionaryEntry::make("Terraform", QStringLiteral("teraform"), t) });
    auto page = makePage();
    struct Case
    {
        const char* query;
        QStringList visible;
        const char* noMatch;
    };
    const Case cases[] = {
        { "", { "Terraform", "Grafana", "Kubernetes" }, "" },
        { "BERN", { "Kubernetes" }, "" },
        { "teraf", { "Terraform" }, "" },
        { "  \t ", { "Terraform", "Grafana", "Kubernetes" }, "" },
        { " zzz ", {}, "No words match \u201Czzz\u201D." },
    };
    for (const auto& c : cases) {
        page->setSearch(QString::fromUtf8(c.query));
        EXPECT_EQ(visibleTerms(*page), c.visible) << c.query;
        EXPECT_EQ(page->rowCount(), c.visible.size()) << c.query;
        EXPECT_EQ(page->noMatchText(), QString::fromUtf8(c.noMatch)) << c.query;
    }
}

TEST_F(DictionaryPageModelTest, AddingAnswersAsTheSheetShowsIt)
{
    const QString sixty = repeated(QStringLiteral("a"), 60);
    const QString sixtyOne = QStringLiteral("b") + repeated(QStringLiteral("c"), 60);
    // A grapheme of four UTF-16 units: the quoted start never cuts one.
    const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
    struct Case
    {
        const char* name;
        QString typed;
        QString answer;
        QStringList stored;
        QString toast;
    };
    const Case cases[] = {
        { "commaAndLineBreak", "Alpha, Beta\nGamma", "", { "Kubernetes", "Alpha", "Beta", "Gamma" },
            "Added 3 words" },
        { "strayCommas", " Alpha ,, , ", "", { "Kubernetes", "Alpha" }, "Added \u201CAlpha\u201D" },
        { "commasOnly", " , ,\n, ", "Type a word first.", { "Kubernetes" }, "" },
        { "empty", "", "Type a word first.", { "Kubernetes" }, "" },
        { "sixtyOne", "ok, " + sixtyOne,
            "\u201C" + sixtyOne.left(20)
                + "\u2026\u201D is too long. Keep words under 60 characters.",
            { "Kubernetes" }, "" },
        { "sixtyOneGraphemes", repeated(thumb, 61),
            "\u201C" + repeated(thumb, 20)
                + "\u2026\u201D is too long. Keep words under 60 characters.",
            { "Kubernetes" }, "" },
        { "sixty", sixty, "", { "Kubernetes", sixty }, "Added \u201C" + sixty + "\u201D" },
        { "storedInOtherCase", "  kuBERnetes ",
            "\u201CkuBERnetes\u201D is already in your dictionary.", { "Kubernetes" }, "" },
        { "allStored", "kubernetes, KUBERNETES", "These are all in your dictionary already.",
            { "Kubernetes" }, "" },
        { "oneNewOneStored", "kubernetes, Grafana", "", { "Kubernetes", "Grafana" },
            "Added \u201CGrafana\u201D" },
        { "repeatedInOneInput", "Grafana\u2028grafana", "", { "Kubernetes", "Grafana" },
            "Added \u201CGrafana\u201D" },
    };
    for (const auto& c : cases) {
        test::freshDefaults();
        store({ "Kubernetes" });
        auto page = makePage();
        EXPECT_EQ(page->saveSheet({}, c.typed), c.answer) << c.name;
        EXPECT_EQ(storedTerms(), c.stored) << c.name;
        EXPECT_EQ(page->toastMessage(), c.toast) << c.name;
        EXPECT_EQ(page->rowTotal(), c.stored.size()) << c.name;
        EXPECT_FALSE(page->toastHasUndo()) << c.name;
    }
}

TEST_F(DictionaryPageModelTest, RenamingComparesOnlyOtherRows)
{
    struct Case
    {
        const char* name;
        QString typed;
        QString answer;
        QStringList stored;
    };
    const Case cases[] = {
        { "ontoAnotherRow", " GRAFANA ", "\u201CGrafana\u201D is already in your dictionary.",
            { "Kubernetes", "Grafana", "kubernetes" } },
        { "ownTermOtherCase", "KUBERNETES", "", { "KUBERNETES", "Grafana", "KUBERNETES" } },
        { "spacesOnly", " \n ", "Type a word first.", { "Kubernetes", "Grafana", "kubernetes" } },
        { "sixtyOne", repeated(QStringLiteral("k"), 61), "Keep words under 60 characters.",
            { "Kubernetes", "Grafana", "kubernetes" } },
    };
    for (const auto& c : cases) {
        test::freshDefaults();
        store({ "Kubernetes", "Grafana" });
        // A second entry of the row, with a misspelling.
        addEntry(QStringLiteral("kubernetes"), QStringLiteral("cubernetes"));
        auto page = makePage();
        const QString id = rowId(*page, QStringLiteral("Kubernetes"));
        ASSERT_FALSE(id.isEmpty()) << c.name;
        EXPECT_EQ(page->saveSheet(id, c.typed), c.answer) << c.name;
        EXPECT_EQ(storedTerms(), c.stored) << c.name;
        EXPECT_FALSE(page->toastShown()) << c.name;
    }
}

TEST_F(DictionaryPageModelTest, RemovingALearnedWordRejectsItAndUndoTakesThatBack)
{
    store({ "Kubernetes" });
    ASSERT_TRUE(DictionaryStore::learn(QStringLiteral("Okonkwo"), QStringLiteral("okonqo")));
    auto page = makePage();
    const auto before = DictionaryStore::entries();
    page->removeRow(rowId(*page, QStringLiteral("Okonkwo")));
    EXPECT_EQ(storedTerms(), QStringList { "Kubernetes" });
    EXPECT_TRUE(LearningLedger {}.isRejected(QStringLiteral("Okonkwo")));
    EXPECT_EQ(page->toastMessage(), QString::fromUtf8("Removed \u201COkonkwo\u201D"));
    EXPECT_TRUE(page->toastHasUndo());

    page->undoToast();
    EXPECT_EQ(DictionaryStore::entries(), before);
    EXPECT_FALSE(LearningLedger {}.isRejected(QStringLiteral("Okonkwo")));
    EXPECT_FALSE(page->toastShown());
    EXPECT_EQ(page->rowTotal(), 2);
}

TEST_F(DictionaryPageModelTest, UndoRestoresNothingOfATermAddedAgainMeanwhile)
{
    store({ "Kubernetes" });
    auto page = makePage();
    page->removeRow(rowId(*page, QStringLiteral("Kubernetes")));
    EXPECT_EQ(page->saveSheet({}, QStringLiteral("KUBERNETES")), QString());
    page->dismissToast();
    // The removal's toast is gone from the screen, so only a fresh removal can be undone.
    page->removeRow(rowId(*page, QStringLiteral("KUBERNETES")));
    EXPECT_EQ(page->saveSheet({}, QStringLiteral("kubernetes")), QString());
    page->undoToast();
    EXPECT_EQ(storedTerms(), QStringList { "kubernetes" });
    EXPECT_FALSE(page->toastShown());
}

TEST_F(DictionaryPageModelTest, ToastsLeaveAfterTheirTimeAndANewOneGetsItsFullTime)
{
    store({ "Alpha", "Beta" });
    auto page = makePage();

    page->addWord(QStringLiteral("Gamma"));
    clock.advance(1999ms);
    EXPECT_TRUE(page->toastShown());
    clock.advance(1ms);
    EXPECT_FALSE(page->toastShown());

    page->removeRow(rowId(*page, QStringLiteral("Alpha")));
    clock.advance(3000ms);
    const int first = page->toastSerial();
    page->removeRow(rowId(*page, QStringLiteral("Beta")));
    EXPECT_NE(page->toastSerial(), first);
    EXPECT_EQ(page->toastMessage(), QString::fromUtf8("Removed \u201CBeta\u201D"));
    // The first toast's dismissal would have come now; the second stays its 4 s.
    clock.advance(1000ms);
    EXPECT_TRUE(page->toastShown());
    clock.advance(2999ms);
    EXPECT_TRUE(page->toastShown());
    clock.advance(1ms);
    EXPECT_FALSE(page->toastShown());
}

TEST_F(DictionaryPageModelTest, ImportReadsTheFileAndReportsWhatItTook)
{
    auto page = makePage();
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString toast;
        QStringList stored;
    };
    const Case cases[] = {
        { "headerAnyCase", "WORD,misspelling\nAlpha,\n\"Be\"\"ta\",bta\n", "Imported 2 words",
            { "Alpha", "Be\"ta" } },
        { "otherFirstRecordIsData", "Alpha\nBeta", "Imported 2 words", { "Alpha", "Beta" } },
        { "bomAndCrlfAndQuotedBreak", "\xEF\xBB\xBFPhrase\r\n\"Al\npha\",x\r\nBeta\r\n",
            "Imported 2 words", { "Al\npha", "Beta" } },
        { "one", "term\nAlpha", "Imported 1 word", { "Alpha" } },
        { "latin1", "term\nZ\xFCrich\n", "Couldn't read that file", {} },
    };
    for (const auto& c : cases) {
        test::freshDefaults();
        page->reloadEntries();
        EXPECT_EQ(importFile(*page, *dialogs, write(c.name, c.bytes)), c.toast) << c.name;
        EXPECT_EQ(storedTerms(), c.stored) << c.name;
        EXPECT_EQ(page->rowTotal(), c.stored.size()) << c.name;
    }
}

TEST_F(DictionaryPageModelTest, ImportTakesAThousandOnceAndRefusesAnOversizedFile)
{
    auto page = makePage();
    QByteArray many = "term\n";
    for (int i = 0; i < 1500; ++i)
        many += "Word" + QByteArray::number(i) + "\n";
    const QString path = write("many.csv", many);
    EXPECT_EQ(importFile(*page, *dialogs, path), QString("Imported 1000 words"));
    EXPECT_EQ(page->rowTotal(), 1000);
    EXPECT_EQ(importFile(*page, *dialogs, write("again.csv", "term\nWord0\nWord1\n")),
        QString("Nothing new to import"));

    test::freshDefaults();
    page->reloadEntries();
    QByteArray huge = "term\nAlpha\n";
    huge += QByteArray(6 * 1024 * 1024, 'x');
    EXPECT_EQ(
        importFile(*page, *dialogs, write("huge.csv", huge)), QString("Couldn't read that file"));
    EXPECT_TRUE(storedTerms().isEmpty());
}

TEST_F(DictionaryPageModelTest, ACancelledOrMissingFileEndsTheImportSilently)
{
    auto page = makePage();
    dialogs->openAnswer.reset();
    waitForFileWork(*page, [&] { page->importCSV(); });
    EXPECT_EQ(dialogs->opens, 1);
    EXPECT_FALSE(page->toastShown());
    dialogs->openAnswer = folder.filePath("gone.csv");
    waitForFileWork(*page, [&] { page->importCSV(); });
    EXPECT_FALSE(page->toastShown());
}

TEST_F(DictionaryPageModelTest, ExportWritesEveryEntryAndCountsRows)
{
    auto page = makePage();
    page->exportCSV();
    EXPECT_EQ(dialogs->saves, 0) << "nothing to export";

    DictionaryStore::add(QStringLiteral("Terraform"), QStringLiteral("teraform"));
    addEntry(QStringLiteral("terraform"), QStringLiteral("tera \"form\""));
    page->reloadEntries();
    dialogs->saveAnswer = folder.filePath("out.csv");
    waitForFileWork(*page, [&] { page->exportCSV(); });
    EXPECT_EQ(dialogs->lastProposedName, QString("lumavert-dictionary.csv"));
    EXPECT_EQ(page->toastMessage(), QString("Exported 1 word"));
    QFile file(folder.filePath("out.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
        QByteArray("term,misspelling\n\"Terraform\",\"teraform\"\n"
                   "\"terraform\",\"tera \"\"form\"\"\""));

    dialogs->saveAnswer = folder.filePath("no/such/folder/out.csv");
    waitForFileWork(*page, [&] { page->exportCSV(); });
    EXPECT_EQ(
        page->toastMessage(), QString::fromUtf8("Export failed \u2014 couldn't write the file"));
}

TEST_F(DictionaryPageModelTest, TheFullNameIsTheFirstFieldOfGecos)
{
    EXPECT_EQ(DictionaryPageModel::fullNameOfGecos(QStringLiteral(" Ada Lovelace ,Room 1,555")),
        QString("Ada Lovelace"));
    EXPECT_EQ(DictionaryPageModel::fullNameOfGecos(QStringLiteral(",,,")), std::nullopt);
    EXPECT_EQ(DictionaryPageModel::fullNameOfGecos(QString()), std::nullopt);
}

TEST_F(DictionaryPageModelTest, SuggestionsOfferTheNameAndUnusualAttendeesButNoRejectedWord)
{
    auto spelling = std::make_shared<FakeSpellChecker>();
    spelling->addLanguage(QStringLiteral("en_US"), { "meeting", "with", "team", "review" });
    auto calendar = std::make_shared<FakeCalendarSource>();
    calendar->current = CalendarSource::Access::granted;
    CalendarEvent event { QStringLiteral("1"), QStringLiteral("Review"), clock.now().addDays(-2),
        clock.now().addDays(-2).addSecs(1800) };
    event.attendees = { { QStringLiteral("Xochitl Quispe"), {} },
        { QStringLiteral("bob@example.com"), QStringLiteral("bob@example.com") },
        { QStringLiteral("Team"), {} }, { QStringLiteral("Okonkwo Eze"), {} } };
    calendar->stored = { event };
    LearningLedger {}.reject(QStringLiteral("Okonkwo Eze"));

    for (const bool access : { true, false }) {
        calendar->current
            = access ? CalendarSource::Access::granted : CalendarSource::Access::denied;
        DictionaryPageModel::Services services { clock };
        services.spelling = spelling;
        services.calendar = calendar;
        services.historyPath = folder.filePath("missing.sqlite");
        services.fullName = DictionaryPageModel::fullNameOfGecos(QStringLiteral("Ada Lovelace,,,"));
        auto page = makePage(std::move(services));
        page->loadOnAppear();
        ASSERT_TRUE(test::spinUntil([&] { return page->suggestionsShown(); })) << access;
        const QStringList expected = access ? QStringList { "Ada Lovelace", "Xochitl Quispe" }
                                            : QStringList { "Ada Lovelace" };
        EXPECT_EQ(page->suggestions(), expected) << access;

        // A chip adds its word; the card keeps its chips, the added one marked.
        page->addWord(QStringLiteral("Ada Lovelace"));
        EXPECT_EQ(page->toastMessage(), QString::fromUtf8("Added \u201CAda Lovelace\u201D"));
        EXPECT_TRUE(page->suggestionsShown());
        EXPECT_TRUE(page->addedTerms().contains(QStringLiteral("ada lovelace")));
        test::freshDefaults();
        LearningLedger {}.reject(QStringLiteral("Okonkwo Eze"));
    }
}

TEST_F(DictionaryPageModelTest, SuggestionsTakeNamesThatComeBackInTheHistory)
{
    const QString path = folder.filePath("history.sqlite");
    const QString recordings = folder.filePath("recordings");
    ASSERT_TRUE(QDir().mkpath(recordings));
    {
        auto opened = HistoryStore::open(path, recordings);
        ASSERT_TRUE(opened);
        auto store = *opened;
        int minute = 0;
        for (const char* text : { "Send it to Quillon today", "Quillon said the meeting is off",
                 "Zebulon called", "meeting with the team" }) {
            SessionMeta meta(QUuid::createUuid(), clock.now().addSecs(-3600 + 60 * minute++),
                SessionMeta::Status::inserted);
            meta.cleanedTranscript = QString::fromUtf8(text);
            const QString at = recordings + QLatin1Char('/') + SessionMeta::idText(meta.id);
            ASSERT_TRUE(QDir().mkpath(at));
            ASSERT_TRUE(meta.write(at));
            store->upsert(meta, at);
        }
    }
    auto spelling = std::make_shared<FakeSpellChecker>();
    spelling->addLanguage(QStringLiteral("en_US"),
        { "send", "it", "to", "today", "said", "the", "meeting", "is", "off", "called", "with",
            "team" });
    DictionaryPageModel::Services services { clock };
    services.spelling = spelling;
    services.historyPath = path;
    auto page = makePage(std::move(services));
    page->loadOnAppear();
    ASSERT_TRUE(test::spinUntil([&] { return page->suggestionsShown(); }));
    // Once is not enough: a name must come back.
    EXPECT_EQ(page->suggestions(), QStringList { "Quillon" });
}

TEST_F(DictionaryPageModelTest, NothingToSuggestLeavesTheEmptyStateAndLooksAgainNextTime)
{
    auto page = makePage();
    page->loadOnAppear();
    test::spinUntil([] { return false; }, 50);
    EXPECT_FALSE(page->suggestionsShown());

    store({ "Alpha" });
    page->loadOnAppear();
    test::spinUntil([] { return false; }, 50);
    EXPECT_FALSE(page->suggestionsShown()) << "a dictionary with words offers none";
}

TEST_F(DictionaryPageModelTest, TheLearningSwitchWritesTheSetting)
{
    auto page = makePage();
    EXPECT_TRUE(page->learnWords());
    page->setLearnWords(false);
    EXPECT_FALSE(SettingsStore().learnWords());
    page->setLearnWords(true);
    EXPECT_TRUE(SettingsStore().learnWords());
}

TEST_F(DictionaryPageModelTest, AnotherPartsChangeIsReadOnItsNotification)
{
    auto page = makePage();
    store({ "Alpha" });
    EXPECT_EQ(page->rowTotal(), 0);
    NotificationCenter::defaultCenter().post(DictionaryPageModel::changedNotification);
    EXPECT_EQ(page->rowTotal(), 1);
}

} // namespace
} // namespace lumavert
