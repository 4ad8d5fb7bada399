#include "app/ui/KeyedListModel.h"

#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

std::vector<KeyedListModel::Row> rowsOf(const QString& keys, const QString& value = QString())
{
    std::vector<KeyedListModel::Row> rows;
    for (const QChar key : keys)
        rows.push_back({ QString(key), { value.isEmpty() ? QString(key) : value } });
    return rows;
}

QString keysOf(const KeyedListModel& model)
{
    QString keys;
    for (const auto& row : model.rows())
        keys += row.key;
    return keys;
}

struct DiffCase
{
    const char* before;
    const char* after;
};

class KeyedListModelDiff : public ::testing::TestWithParam<DiffCase>
{
};

// Every change of list reaches the new order without a reset, and a row that stays keeps its
// index (as a view's open row keeps its delegate).
TEST_P(KeyedListModelDiff, ReachesTheNewOrderWithoutAResetAndKeepsStayingRows)
{
    const DiffCase c = GetParam();
    KeyedListModel model({ "value" });
    model.apply(rowsOf(QString::fromLatin1(c.before)));
    std::map<QString, QPersistentModelIndex> held;
    for (int i = 0; i < model.rowCount(); ++i)
        held[model.rows()[size_t(i)].key] = QPersistentModelIndex(model.index(i));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);

    model.apply(rowsOf(QString::fromLatin1(c.after)));

    EXPECT_EQ(keysOf(model), QString::fromLatin1(c.after));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 0);
    for (const auto& [key, index] : held) {
        if (!QString::fromLatin1(c.after).contains(key)) {
            EXPECT_FALSE(index.isValid()) << key.toStdString();
            continue;
        }
        ASSERT_TRUE(index.isValid()) << key.toStdString();
        EXPECT_EQ(index.data(Qt::UserRole).toString(), key);
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, KeyedListModelDiff,
    ::testing::Values(DiffCase { "", "abc" }, DiffCase { "abc", "" }, DiffCase { "abc", "abc" },
        DiffCase { "abc", "xabc" }, DiffCase { "abc", "abcx" }, DiffCase { "abcde", "ace" },
        DiffCase { "abc", "cba" }, DiffCase { "abcdef", "fbxdya" }, DiffCase { "ab", "xyzb" },
        DiffCase { "abcd", "dabc" }));

TEST(KeyedListModel, AChangedRowIsOneDataChangeOfItsChangedRoles)
{
    KeyedListModel model({ "value", "other" });
    model.apply({ { "a", { 1, 2 } }, { "b", { 3, 4 } } });
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);

    model.apply({ { "a", { 1, 2 } }, { "b", { 3, 5 } } });

    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changes[0][2].value<QList<int>>(), QList<int> { Qt::UserRole + 2 });
    EXPECT_EQ(inserts.count() + removes.count(), 0);
    EXPECT_EQ(model.value(1, QStringLiteral("other")).toInt(), 5);
}

TEST(KeyedListModel, NewNeighboursArriveInOneInsertAndARepeatedKeyKeepsItsFirstRow)
{
    KeyedListModel model({ "value" });
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy counts(&model, &KeyedListModel::countChanged);
    model.apply({ { "a", { 1 } }, { "b", { 2 } }, { "a", { 3 } }, { "c", { 4 } } });

    EXPECT_EQ(keysOf(model), QStringLiteral("abc"));
    EXPECT_EQ(inserts.count(), 1);
    EXPECT_EQ(counts.count(), 1);
    EXPECT_EQ(model.value(0, QStringLiteral("value")).toInt(), 1);
    EXPECT_EQ(model.indexOf(QStringLiteral("c")), 2);
    EXPECT_EQ(model.indexOf(QStringLiteral("z")), -1);
}

} // namespace
} // namespace lumavert
