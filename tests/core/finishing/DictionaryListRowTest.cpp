#include "core/finishing/DictionaryListRow.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace lumavert;
using namespace lumavert::DictionaryList;

namespace {

const QDateTime base = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

DictionaryEntry entry(
    const char* term, int minute, std::optional<QString> misspelling = {}, bool learned = false)
{
    DictionaryEntry e;
    e.id = QUuid::createUuid();
    e.term = QString::fromUtf8(term);
    e.misspelling = std::move(misspelling);
    e.createdAt = base.addSecs(60 * minute);
    if (learned)
        e.learnedAt = e.createdAt;
    return e;
}

QStringList termsOf(const std::vector<Row>& rows)
{
    QStringList terms;
    for (const Row& row : rows)
        terms.append(row.term);
    return terms;
}

} // namespace

TEST(DictionaryListRow, EntriesOfOneTermFormOneRow)
{
    EXPECT_TRUE(rows({}).empty());
    const DictionaryEntry later = entry("kubernetes", 5, QStringLiteral("cube"));
    const DictionaryEntry first = entry("Kubernetes", 1, QStringLiteral("cooper netties"));
    const DictionaryEntry blank = entry("KUBERNETES", 3, QString());
    const std::vector<Row> result = rows({ later, first, blank });
    ASSERT_EQ(result.size(), 1u);
    const Row expected { first.id, QStringLiteral("Kubernetes"), { first.id, blank.id, later.id },
        false, { QStringLiteral("cooper netties"), QStringLiteral("cube") }, later.createdAt };
    EXPECT_EQ(result.front(), expected);
}

TEST(DictionaryListRow, OwnWordsFirstThenLearnedEachNewestFirst)
{
    const std::vector<DictionaryEntry> entries {
        entry("Figma", 1, {}, true),
        entry("Anna", 2),
        entry("Zelda", 3, {}, true),
        entry("anna", 4, {}, true), // one added entry makes the row the user's own
        entry("Tomasz", 4),
        entry("Cyril", 4),
        entry("Quist", 0),
    };
    // Anna's row is dated 4 like Tomasz and Cyril, and its oldest entry came first.
    EXPECT_EQ(termsOf(rows(entries)),
        (QStringList { QStringLiteral("Anna"), QStringLiteral("Tomasz"), QStringLiteral("Cyril"),
            QStringLiteral("Quist"), QStringLiteral("Zelda"), QStringLiteral("Figma") }));
    EXPECT_FALSE(rows(entries).front().isLearned);
}

TEST(DictionaryListRow, FilterByTermOrMisspelling)
{
    const std::vector<Row> all = rows({ entry("Kubernetes", 1, QStringLiteral("cube")),
        entry("Figma", 2, QStringLiteral("fig ma")), entry("Stra\u00dfe", 3) });
    EXPECT_EQ(filter(all, QStringLiteral("  \t")), all);
    EXPECT_EQ(
        termsOf(filter(all, QStringLiteral("CUBE"))), QStringList { QStringLiteral("Kubernetes") });
    EXPECT_EQ(
        termsOf(filter(all, QStringLiteral(" fig "))), QStringList { QStringLiteral("Figma") });
    EXPECT_EQ(termsOf(filter(all, QStringLiteral("STRASSE"))),
        QStringList { QStringLiteral("Stra\u00dfe") });
    EXPECT_TRUE(filter(all, QStringLiteral("zebra")).empty());
}

TEST(DictionaryListRow, Notes)
{
    Row row;
    row.term = QStringLiteral("Kubernetes");
    row.isLearned = true;
    row.misspellings = { QStringLiteral("cube"), QStringLiteral("cubes") };
    EXPECT_EQ(note(row),
        QStringLiteral("Learned when you changed \u201Ccube\u201D, \u201Ccubes\u201D to "
                       "\u201CKubernetes\u201D"));
    row.misspellings.clear();
    EXPECT_EQ(note(row), QStringLiteral("Learned from a word you fixed"));
    row.isLearned = false;
    EXPECT_EQ(note(row), std::nullopt);
    row.misspellings = { QStringLiteral("cube") };
    EXPECT_EQ(note(row), QStringLiteral("Also fixes \u201Ccube\u201D"));
}
