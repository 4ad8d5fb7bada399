#include "core/foundation/DictionaryStore.h"
#include "base/Text.h"
#include "platform/UserDefaults.h"
#include "tests/support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

QDateTime daysAgo(double days)
{
    return kNow.addMSecs(-qint64(days * 86400.0 * 1000.0));
}

DictionaryEntry entry(const QString& term, double createdDaysAgo, std::optional<qint64> uses = {},
    std::optional<double> usedDaysAgo = {}, bool learned = false,
    std::optional<QString> misspelling = {})
{
    DictionaryEntry e = DictionaryEntry::make(term, misspelling, daysAgo(createdDaysAgo));
    e.useCount = uses;
    if (usedDaysAgo)
        e.lastUsedAt = daysAgo(*usedDaysAgo);
    if (learned)
        e.learnedAt = e.createdAt;
    return e;
}

QStringList terms(const QList<DictionaryEntry>& entries)
{
    QStringList out;
    for (const auto& e : entries)
        out << e.term;
    return out;
}

class DictionaryStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { test::freshDefaults(); }
    std::shared_ptr<UserDefaults> defaults() { return UserDefaults::standard(); }
};

} // namespace

// ---- Relevance ranking

struct RankingCase
{
    const char* name;
    QList<DictionaryEntry> entries;
    QStringList expected;
};

class DictionaryRanking : public DictionaryStoreTest,
                          public ::testing::WithParamInterface<RankingCase>
{
};

TEST_P(DictionaryRanking, OrdersByMadeFirstThenRecencyThenUseThenActivity)
{
    EXPECT_EQ(
        terms(DictionaryStore::sortedByRelevance(GetParam().entries, kNow)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DictionaryRanking,
    ::testing::Values(
        RankingCase { "madeOldBeforeLearnedToday",
            { entry("learned", 0.1, 50, 0.01, true), entry("made", 40) }, { "made", "learned" } },
        RankingCase { "lowerBucketFirst",
            { entry("week", 3, 99), entry("month", 20, 99), entry("day", 0.5), entry("old", 31) },
            { "day", "week", "month", "old" } },
        RankingCase { "lastUseMovesIntoAFresherBucket",
            { entry("created", 0.5), entry("used", 100, 1, 0.2) }, { "used", "created" } },
        // 0.99 days and 1.0 days fall into different buckets.
        RankingCase { "bucketEdgeAtOneDay", { entry("edge", 1.0, 9), entry("inside", 0.99) },
            { "inside", "edge" } },
        RankingCase { "higherCountFirstWithinBucket",
            { entry("few", 2, 1), entry("none", 2), entry("many", 3, 5) },
            { "many", "few", "none" } },
        RankingCase { "laterActivityBreaksTies", { entry("earlier", 10, 2), entry("later", 9, 2) },
            { "later", "earlier" } },
        RankingCase { "learnedRankAmongThemselves",
            { entry("l-old", 40, 0, {}, true), entry("l-new", 0.2, 0, {}, true) },
            { "l-new", "l-old" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DictionaryStoreTest, RankedTermsKeepOneEntryPerTermAndAtMostTwoHundred)
{
    QList<DictionaryEntry> all { entry("Kubernetes", 1, 5),
        entry("kubernetes", 1, 1, {}, false, QStringLiteral("cube")) };
    for (int i = 0; i < 250; ++i)
        all << entry(QStringLiteral("term%1").arg(i), 50);
    DictionaryStore::save(all);
    const QStringList ranked = DictionaryStore::rankedTerms(kNow);
    ASSERT_EQ(ranked.size(), 200);
    EXPECT_EQ(ranked.front(), "Kubernetes");
    EXPECT_EQ(ranked.count(QStringLiteral("kubernetes")), 0);
}

// ---- Vocabulary byte budget

struct BudgetCase
{
    const char* name;
    QStringList storedTerms; // in relevance order (older entries rank later)
    int budget;
    QStringList expected;
};

class DictionaryBudget : public DictionaryStoreTest,
                         public ::testing::WithParamInterface<BudgetCase>
{
};

TEST_P(DictionaryBudget, TakesRankedTermsUntilTheFirstOneThatDoesNotFit)
{
    QList<DictionaryEntry> all;
    double age = 0.1;
    for (const QString& term : GetParam().storedTerms) {
        all << entry(term, age, 0);
        age += 0.01;
    }
    DictionaryStore::save(all);
    EXPECT_EQ(DictionaryStore::vocabularyTerms(GetParam().budget, kNow), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DictionaryBudget,
    ::testing::Values(
        // "abc" costs 4, "de" 3: exactly 7 fits.
        BudgetCase { "exactFit", { "abc", "de" }, 7, { "abc", "de" } },
        BudgetCase { "oneByteShort", { "abc", "de" }, 6, { "abc" } },
        BudgetCase { "firstTooBigStopsEvenWhenLaterFit", { "longer-term", "a" }, 5, {} },
        // "é" is two bytes in UTF-8, "日本" six.
        BudgetCase { "countsUtf8Bytes", { "é", "日本" }, 9, { "é" } },
        BudgetCase { "lineBreaksBecomeSpacesAndEdgesAreTrimmed", { "\tNew\nYork ", "x\r\ny" }, 100,
            { "New York", "x  y" } },
        BudgetCase { "blankTermIsSkippedNotCharged", { " \t ", "ok" }, 3, { "ok" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DictionaryStoreTest, VocabularyCutsEachTermToSixtyCharactersAndPromptToThirtyTerms)
{
    QList<DictionaryEntry> all;
    all << entry(QString(59, QLatin1Char('a')) + QStringLiteral("ée"), 0.05, 0);
    for (int i = 0; i < 40; ++i)
        all << entry(QStringLiteral("w%1").arg(i), 0.1 + i * 0.001, 0);
    DictionaryStore::save(all);
    const QStringList full = DictionaryStore::vocabularyTerms(4096, kNow);
    ASSERT_EQ(full.size(), 41);
    EXPECT_EQ(full.front(), QString(59, QLatin1Char('a')) + QStringLiteral("é"));
    EXPECT_EQ(DictionaryStore::promptVocabulary(kNow).size(), DictionaryStore::promptTermLimit);
}

// ---- CSV round trip and import

struct CsvCase
{
    const char* name;
    QString term;
    std::optional<QString> misspelling;
};

class DictionaryCsvRoundTrip : public DictionaryStoreTest,
                               public ::testing::WithParamInterface<CsvCase>
{
};

TEST_P(DictionaryCsvRoundTrip, ExportThenImportIntoAnEmptyDictionaryGivesTheSameEntries)
{
    DictionaryStore::save({ entry(GetParam().term, 1, {}, {}, false, GetParam().misspelling) });
    const QString csv = DictionaryStore::exportCSV();
    EXPECT_TRUE(csv.startsWith(QStringLiteral("term,misspelling\n")));
    EXPECT_FALSE(csv.endsWith(QLatin1Char('\n')));
    DictionaryStore::save({});
    ASSERT_EQ(DictionaryStore::importCSV(csv), 1);
    const auto back = DictionaryStore::entries();
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].term, GetParam().term);
    const std::optional<QString> expected
        = GetParam().misspelling && !GetParam().misspelling->isEmpty() ? GetParam().misspelling
                                                                       : std::nullopt;
    EXPECT_EQ(back[0].misspelling, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DictionaryCsvRoundTrip,
    ::testing::Values(CsvCase { "plain", "Lumavert", std::nullopt },
        CsvCase { "withMisspelling", "Siobhan", "Shivon" },
        CsvCase { "quoteInside", "the \"Ritz\"", "ritz" },
        CsvCase { "commaInside", "Smith, Jones", std::nullopt },
        CsvCase { "lineBreakInside", "two\nlines", "two lines" },
        CsvCase { "crlfInside", "a\r\nb", std::nullopt },
        CsvCase { "emptyMisspelling", "Ada", "" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DictionaryStoreTest, ExportWritesEveryFieldQuotedInDictionaryOrder)
{
    DictionaryStore::save({ entry("b\"x", 1), entry("a", 2, {}, {}, false, QStringLiteral("q")) });
    EXPECT_EQ(DictionaryStore::exportCSV(),
        QStringLiteral("term,misspelling\n\"b\"\"x\",\"\"\n\"a\",\"q\""));
}

struct ImportCase
{
    const char* name;
    QString text;
    int added;
    QStringList terms; // whole dictionary after the import
};

class DictionaryImport : public DictionaryStoreTest,
                         public ::testing::WithParamInterface<ImportCase>
{
};

TEST_P(DictionaryImport, AddsOnlyNewEntries)
{
    DictionaryStore::save({ entry("Existing", 1) });
    EXPECT_EQ(DictionaryStore::importCSV(GetParam().text), GetParam().added);
    EXPECT_EQ(terms(DictionaryStore::entries()), GetParam().terms);
}

INSTANTIATE_TEST_SUITE_P(Table, DictionaryImport,
    ::testing::Values(ImportCase { "headerAnyCaseDropped", "TERM,misspelling\nalpha,", 1,
                          { "Existing", "alpha" } },
        ImportCase { "wordHeaderDropped", "Word\nbeta", 1, { "Existing", "beta" } },
        ImportCase { "headerAfterByteOrderMarkDropped",
            QString(QChar(0xFEFF)) + "\"term\",\"misspelling\"\r\n\"alpha\",\"\"", 1,
            { "Existing", "alpha" } },
        ImportCase { "byteOrderMarkNotPartOfTheFirstTerm", QString(QChar(0xFEFF)) + "gamma", 1,
            { "Existing", "gamma" } },
        ImportCase {
            "otherFirstLineIsAnEntry", "gamma\ndelta", 2, { "Existing", "gamma", "delta" } },
        ImportCase { "plainListWithCrlfAndBlankLines", "one\r\n\r\ntwo\rthree\n", 3,
            { "Existing", "one", "two", "three" } },
        ImportCase { "existingTermWithoutMisspellingSkipped", "existing", 0, { "Existing" } },
        ImportCase { "existingTermWithNewMisspellingAdded", "existing,egzisting", 1,
            { "Existing", "existing" } },
        ImportCase { "sameKeyTwiceInOneFileOnce", "x,y\nX,Y", 1, { "Existing", "x" } },
        ImportCase {
            "fieldsTrimmedOfSpacesAndTabs", "  spaced \t, sp ", 1, { "Existing", "spaced" } },
        ImportCase {
            "tooLongSkipped", QString(61, QLatin1Char('z')) + "\nok", 1, { "Existing", "ok" } },
        ImportCase { "sixtyAccepted", QString(60, QLatin1Char('z')), 1,
            { "Existing", QString(60, QLatin1Char('z')) } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DictionaryStoreTest, ImportOfFifteenHundredRowsAddsTheFirstThousand)
{
    QStringList lines;
    for (int i = 0; i < 1500; ++i)
        lines << QStringLiteral("word%1").arg(i);
    EXPECT_EQ(DictionaryStore::importCSV(lines.join('\n')), 1000);
    const auto all = DictionaryStore::entries();
    ASSERT_EQ(all.size(), 1000);
    EXPECT_EQ(all.back().term, "word999");
}

TEST_F(DictionaryStoreTest, ImportThatAddsNothingDoesNotWrite)
{
    defaults()->set(DictionaryStore::key, QByteArray("[]"));
    EXPECT_EQ(DictionaryStore::importCSV(QStringLiteral("term,misspelling\n")), 0);
    EXPECT_EQ(defaults()->data(DictionaryStore::key), QByteArray("[]"));
}

TEST_F(DictionaryStoreTest, ImportedMisspellingInAnotherCaseIsNotNew)
{
    ASSERT_EQ(DictionaryStore::importCSV(QStringLiteral("Jira,gira")), 1);
    EXPECT_EQ(DictionaryStore::importCSV(QStringLiteral("JIRA,GIRA")), 0);
}

// ---- Stored format and unreadable values

TEST_F(DictionaryStoreTest, StoredFormatUsesReferenceDateSecondsAndUpperCaseIds)
{
    DictionaryEntry e = entry("term", 0);
    e.createdAt = QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC);
    e.useCount = 3;
    DictionaryStore::save({ e });
    const auto document = QJsonDocument::fromJson(*defaults()->data(DictionaryStore::key));
    const QJsonObject object = document.array().at(0).toObject();
    EXPECT_EQ(object.value("createdAt").toDouble(), 1.5);
    EXPECT_EQ(object.value("id").toString(), e.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(object.value("useCount").toInteger(), 3);
    EXPECT_FALSE(object.contains("misspelling"));
    EXPECT_FALSE(object.contains("learnedAt"));
    EXPECT_EQ(DictionaryStore::entries(), QList<DictionaryEntry> { e });
}

TEST_F(DictionaryStoreTest, MissingOptionalKeysReadAsAbsentAndMissingRequiredOnesFail)
{
    defaults()->set(DictionaryStore::key,
        QByteArray(R"([{"id":"2B0C7A52-8A0B-4E43-9F3D-4D5B2B1C0E11","term":"a",)"
                   R"("createdAt":10}])"));
    ASSERT_EQ(DictionaryStore::entries().size(), 1);
    EXPECT_FALSE(DictionaryStore::entries()[0].useCount);
    defaults()->set(DictionaryStore::key,
        QByteArray(R"([{"id":"2B0C7A52-8A0B-4E43-9F3D-4D5B2B1C0E11","term":"a"}])"));
    EXPECT_TRUE(DictionaryStore::entries().isEmpty());
}

struct CorruptCase
{
    const char* name;
    QVariant stored;
};

class DictionaryCorrupt : public DictionaryStoreTest,
                          public ::testing::WithParamInterface<CorruptCase>
{
};

TEST_P(DictionaryCorrupt, ReadsEmptyAndKeepsTheRawValueAsideBeforeTheFirstWrite)
{
    defaults()->set(DictionaryStore::key, GetParam().stored);
    EXPECT_TRUE(DictionaryStore::entries().isEmpty());
    ASSERT_TRUE(DictionaryStore::add(QStringLiteral("fresh")));

    QStringList aside;
    for (const QString& k : defaults()->storedValues().keys())
        if (k.startsWith(DictionaryStore::key + QStringLiteral(".corrupt-")))
            aside << k;
    ASSERT_EQ(aside.size(), 1);
    bool numeric = false;
    aside[0].mid(DictionaryStore::key.size() + 9).toLongLong(&numeric);
    EXPECT_TRUE(numeric) << aside[0].toStdString();
    EXPECT_EQ(defaults()->object(aside[0]), GetParam().stored);
    EXPECT_EQ(terms(DictionaryStore::entries()), QStringList { "fresh" });

    // The value is readable now: the next write keeps nothing more aside.
    ASSERT_TRUE(DictionaryStore::add(QStringLiteral("second")));
    int count = 0;
    for (const QString& k : defaults()->storedValues().keys())
        count += k.startsWith(DictionaryStore::key + QStringLiteral(".corrupt-"));
    EXPECT_EQ(count, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, DictionaryCorrupt,
    ::testing::Values(CorruptCase { "notJson", QByteArray("{not json") },
        CorruptCase { "notAnArray", QByteArray(R"({"term":"a"})") },
        // One bad entry among good ones.
        CorruptCase { "oneEntryWithoutId",
            QByteArray(R"([{"id":"2B0C7A52-8A0B-4E43-9F3D-4D5B2B1C0E11",)"
                       R"("term":"good","createdAt":1},{"term":"bad","createdAt":1}])") },
        CorruptCase { "wrongTypeOfOptional",
            QByteArray(R"([{"id":"2B0C7A52-8A0B-4E43-9F3D-4D5B2B1C0E11",)"
                       R"("term":"a","createdAt":1,"useCount":"many"}])") },
        CorruptCase { "textInsteadOfData", QStringLiteral("[]") }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DictionaryStoreTest, ReadableValueIsNeverKeptAside)
{
    DictionaryStore::add(QStringLiteral("a"));
    DictionaryStore::add(QStringLiteral("b"));
    EXPECT_EQ(defaults()->storedValues().size(), 1);
}

// ---- Whole-word test

struct OccursCase
{
    const char* term;
    const char* text;
    bool occurs;
};

class DictionaryOccurs : public ::testing::TestWithParam<OccursCase>
{
};

TEST_P(DictionaryOccurs, MatchesWholeWordsWithCaseRule)
{
    EXPECT_EQ(DictionaryStore::occurs(
                  QString::fromUtf8(GetParam().term), QString::fromUtf8(GetParam().text)),
        GetParam().occurs)
        << GetParam().term << " in " << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, DictionaryOccurs,
    ::testing::Values(OccursCase { "jira", "Open JIRA now", true },
        OccursCase { "Jira", "open jira now", false }, OccursCase { "Jira", "open Jira now", true },
        OccursCase { "cat", "concatenate", false }, OccursCase { "cat", "my_cat", false },
        OccursCase { "cat", "cat9", false }, OccursCase { "cat", "(cat)", true },
        OccursCase { "cat", "\"cat\".", true }, OccursCase { "cat", "cat-like", true },
        OccursCase { "cat", "bobcat cat", true }, OccursCase { "cat", "cat\u200Cx", false },
        OccursCase { "cafe", "cafe\u0301", false }, OccursCase { "k8s", "on k8s.", true },
        OccursCase { "", "anything", false }, OccursCase { "a.b", "axb", false },
        OccursCase { "new york", "New York!", true }));

// ---- Adding, learning, renaming, restoring

TEST_F(DictionaryStoreTest, AddTrimsRefusesDuplicatesAndLengthLimits)
{
    EXPECT_TRUE(DictionaryStore::add(QStringLiteral("  Lumavert \n"), QStringLiteral(" luma ")));
    EXPECT_FALSE(DictionaryStore::add(QStringLiteral("LUMAVERT")));
    EXPECT_FALSE(DictionaryStore::add(QStringLiteral("   ")));
    EXPECT_TRUE(DictionaryStore::add(QString(60, QLatin1Char('x'))));
    EXPECT_FALSE(DictionaryStore::add(QString(61, QLatin1Char('y'))));
    EXPECT_TRUE(DictionaryStore::add(QStringLiteral("a")));
    EXPECT_TRUE(DictionaryStore::add(QStringLiteral("b"), QStringLiteral("  ")));
    const auto all = DictionaryStore::entries();
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0].term, "Lumavert");
    EXPECT_EQ(all[0].misspelling, QString("luma"));
    EXPECT_FALSE(all[0].isLearned());
    EXPECT_EQ(all[3].misspelling, QString(""));
}

TEST_F(DictionaryStoreTest, LearnAddsOrCompletesOnlyALearnedEntryWithoutMisspelling)
{
    EXPECT_FALSE(DictionaryStore::learn(QStringLiteral("a")));
    const auto id = DictionaryStore::learn(QStringLiteral(" Siobhan "));
    ASSERT_TRUE(id);
    auto all = DictionaryStore::entries();
    ASSERT_EQ(all.size(), 1);
    EXPECT_TRUE(all[0].isLearned());
    EXPECT_EQ(all[0].learnedAt, all[0].createdAt);
    EXPECT_EQ(all[0].term, "Siobhan");

    EXPECT_FALSE(DictionaryStore::learn(QStringLiteral("siobhan")));
    EXPECT_EQ(DictionaryStore::learn(QStringLiteral("SIOBHAN"), QStringLiteral(" shivon")), id);
    EXPECT_EQ(DictionaryStore::entries()[0].misspelling, QString(" shivon"));
    // Already has a misspelling now.
    EXPECT_FALSE(DictionaryStore::learn(QStringLiteral("Siobhan"), QStringLiteral("other")));

    DictionaryStore::add(QStringLiteral("Made"));
    EXPECT_FALSE(DictionaryStore::learn(QStringLiteral("made"), QStringLiteral("maid")));
    EXPECT_EQ(DictionaryStore::entries().size(), 2);
}

TEST_F(DictionaryStoreTest, RenameReportsProblemsAndRenamesTheWholeGroup)
{
    DictionaryStore::save({ entry("Kube", 1, {}, {}, false, QStringLiteral("cube")),
        entry("Kube", 1, {}, {}, false, QStringLiteral("koob")), entry("GitHub", 1) });
    const auto all = DictionaryStore::entries();
    const QSet<QUuid> group { all[0].id, all[1].id };
    using Kind = DictionaryStore::RenameProblem::Kind;
    EXPECT_EQ(DictionaryStore::rename(group, QStringLiteral("github")),
        (DictionaryStore::RenameProblem { Kind::duplicate, "GitHub" }));
    EXPECT_EQ(DictionaryStore::rename(group, QStringLiteral(" \n"))->kind, Kind::empty);
    EXPECT_EQ(DictionaryStore::rename(group, QString(61, QLatin1Char('k')))->kind, Kind::tooLong);
    EXPECT_FALSE(DictionaryStore::rename(group, QStringLiteral(" KUBE ")));
    const auto after = DictionaryStore::entries();
    EXPECT_EQ(terms(after), (QStringList { "KUBE", "KUBE", "GitHub" }));
    EXPECT_EQ(after[1].misspelling, QString("koob"));
}

TEST_F(DictionaryStoreTest, RestoreSkipsWhatCameBackAndKeepsDuplicatesAmongTheRestored)
{
    const DictionaryEntry gone = entry("gone", 1);
    const DictionaryEntry readded = entry("Readded", 1);
    const DictionaryEntry twin = entry("twin", 1);
    DictionaryStore::save({ entry("readded", 0) });
    DictionaryStore::restore({ gone, readded, twin, twin });
    EXPECT_EQ(
        terms(DictionaryStore::entries()), (QStringList { "readded", "gone", "twin", "twin" }));
}

TEST_F(DictionaryStoreTest, RemoveByIdAndBySet)
{
    DictionaryStore::save({ entry("a", 1), entry("b", 1), entry("c", 1) });
    const auto all = DictionaryStore::entries();
    DictionaryStore::remove(all[1].id);
    EXPECT_EQ(terms(DictionaryStore::entries()), (QStringList { "a", "c" }));
    DictionaryStore::remove(QSet<QUuid> { all[0].id, all[2].id });
    EXPECT_TRUE(DictionaryStore::entries().isEmpty());
}

// ---- Misspelling rules

TEST_F(DictionaryStoreTest, ValidateReplacementFindsDuplicatesConflictsAndIgnoresItsOwnEntry)
{
    const QList<DictionaryEntry> all { entry("Jira", 1, {}, {}, false, QStringLiteral("gira")),
        entry("Giraffe", 1) };
    using Kind = DictionaryStore::ReplacementProblem::Kind;
    const auto check = [&](std::optional<QUuid> id, const char* wrong, const char* right) {
        return DictionaryStore::validateReplacement(
            id, QString::fromUtf8(wrong), QString::fromUtf8(right), all);
    };
    EXPECT_EQ(check({}, "GIRA", "jira")->kind, Kind::duplicate);
    EXPECT_EQ(check({}, "gira ", "Giraffe"),
        (DictionaryStore::ReplacementProblem { Kind::conflict, "Jira" }));
    EXPECT_FALSE(check(all[0].id, "gira", "Jira"));
    EXPECT_EQ(check({}, " ", "x")->kind, Kind::empty);
    EXPECT_EQ(check({}, "x", "")->kind, Kind::empty);
    EXPECT_EQ(check({}, QString(61, 'w').toUtf8().constData(), "x")->kind, Kind::tooLong);
    EXPECT_FALSE(check({}, "jeera", "Jira"));
}

TEST_F(DictionaryStoreTest, SaveReplacementEditsById_FillsABareTerm_OrAppends)
{
    DictionaryStore::save(
        { entry("Jira", 1), entry("Slack", 1, {}, {}, false, QStringLiteral("slak")) });
    const QUuid slack = DictionaryStore::entries()[1].id;
    EXPECT_FALSE(
        DictionaryStore::saveReplacement({}, QStringLiteral(" gira "), QStringLiteral("jira")));
    EXPECT_FALSE(
        DictionaryStore::saveReplacement(slack, QStringLiteral("slac"), QStringLiteral("Slack")));
    EXPECT_FALSE(
        DictionaryStore::saveReplacement({}, QStringLiteral("noshun"), QStringLiteral("Notion")));
    const auto all = DictionaryStore::entries();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].misspelling, QString("gira"));
    EXPECT_EQ(all[0].term, "Jira");
    EXPECT_EQ(all[1].misspelling, QString("slac"));
    EXPECT_EQ(all[2].term, "Notion");
    EXPECT_EQ(DictionaryStore::replacementRules(),
        (QList<ReplacementEngine::Rule> {
            { "gira", "Jira" }, { "slac", "Slack" }, { "noshun", "Notion" } }));
}

TEST_F(DictionaryStoreTest, RecentCorrectionsFollowRelevanceAndSkipEmptyMisspellings)
{
    QList<DictionaryEntry> all { entry("old", 40, {}, {}, false, QStringLiteral("auld")),
        entry("blank", 0.1, {}, {}, false, QStringLiteral("")) };
    for (int i = 0; i < 12; ++i)
        all << entry(QStringLiteral("t%1").arg(i), 0.2 + i * 0.01, {}, {}, false,
            QStringLiteral("m%1").arg(i));
    DictionaryStore::save(all);
    const auto pairs = DictionaryStore::recentCorrections();
    ASSERT_EQ(pairs.size(), 10);
    EXPECT_EQ(pairs.front(), (DictionaryStore::Pair { "m0", "t0" }));
    EXPECT_EQ(pairs.back(), (DictionaryStore::Pair { "m9", "t9" }));
}

// ---- Use counting

TEST_F(DictionaryStoreTest, RecordUseCountsOccurringTermsAndWritesOnlyOnChange)
{
    DictionaryStore::save({ entry("Jira", 5, 2), entry("slack", 5) });
    const QDateTime at = kNow;
    DictionaryStore::recordUse(QStringLiteral("the Jira board in SLACK"), at);
    auto all = DictionaryStore::entries();
    EXPECT_EQ(all[0].useCount, 3);
    EXPECT_EQ(all[0].lastUsedAt, at);
    EXPECT_EQ(all[1].useCount, 1);

    const QByteArray before = *UserDefaults::standard()->data(DictionaryStore::key);
    DictionaryStore::recordUse(QStringLiteral("nothing here"), at.addDays(1));
    EXPECT_EQ(*UserDefaults::standard()->data(DictionaryStore::key), before);
}

TEST_F(DictionaryStoreTest, NoteCorrectionsRewardsTypedInTermsAndResetsRemovedOnes)
{
    DictionaryStore::save(
        { entry("Siobhan", 5, 4, 1), entry("Jira", 5, 7, 1), entry("both", 5, 2) });
    DictionaryStore::noteCorrections(
        { { "Shivon", "Siobhan" }, { "Jira ticket", "Linear ticket" }, { "both a", "both b" } },
        kNow);
    const auto all = DictionaryStore::entries();
    EXPECT_EQ(all[0].useCount, 5);
    EXPECT_EQ(all[0].lastUsedAt, kNow);
    EXPECT_EQ(all[1].useCount, 0);
    EXPECT_FALSE(all[1].lastUsedAt);
    EXPECT_EQ(all[2].useCount, 2);
}
