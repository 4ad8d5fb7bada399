#include "base/ContextHints.h"

#include <gtest/gtest.h>

using namespace lumavert;

TEST(ContextHints, RequestBudgetSkipsRepeatsAndOversizedHints)
{
    QStringList many;
    for (int i = 0; i < 25; ++i)
        many << QStringLiteral("term%1").arg(i);
    EXPECT_EQ(ContextHints::forRequest(many, {}, 700).size(), 20)
        << "only the first 20 are looked at";

    const QString long200(200, QLatin1Char('x'));
    EXPECT_EQ(ContextHints::forRequest({ long200 }, {}, 700),
        QStringList { QString(60, QLatin1Char('x')) });

    EXPECT_EQ(ContextHints::forRequest(
                  { QStringLiteral(" Figma\n"), QStringLiteral("figma"), QStringLiteral("LUMAVERT"),
                      QStringLiteral("  "), QStringLiteral("Two\nLines") },
                  { QStringLiteral("Lumavert") }, 700),
        (QStringList { QStringLiteral("Figma"), QStringLiteral("Two Lines") }));

    // Hints of two-byte letters bring the total to 690 bytes; an 11-byte hint then no longer
    // fits, while a later 10-byte one still does.
    QStringList budgeted;
    for (int i = 0; i < 5; ++i)
        budgeted << QString(59, QChar(0xe9)) + QString::number(i); // 119 bytes
    budgeted << QString(47, QChar(0xe9)) + QLatin1Char('b'); // 95 bytes
    budgeted << QStringLiteral("elevenbytes") << QStringLiteral("tenbytes10");
    const QStringList taken = ContextHints::forRequest(budgeted, {}, 700);
    EXPECT_EQ(taken.size(), 7);
    EXPECT_FALSE(taken.contains(QStringLiteral("elevenbytes")));
    EXPECT_EQ(taken.last(), QStringLiteral("tenbytes10"));
}
