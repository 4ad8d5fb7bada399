#include "platform/linux/EnchantSpellChecker.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

TEST(EnchantSpelling, JudgesWordsWithTheInstalledDictionaries)
{
    EnchantSpellChecker spelling;
    const QStringList languages = spelling.availableLanguages();
    if (!languages.contains(QStringLiteral("en_US")))
        GTEST_SKIP() << "no en_US dictionary (hunspell-en-us)";
    EXPECT_TRUE(spelling.isCorrect(QStringLiteral("quixotic"), QStringLiteral("en_US")));
    EXPECT_FALSE(spelling.isCorrect(QStringLiteral("zorvex"), QStringLiteral("en_US")));
    EXPECT_FALSE(spelling.isCorrect(QStringLiteral("quixotic"), QStringLiteral("xx_YY")));
    EXPECT_FALSE(spelling.isCorrect(QString(), QStringLiteral("en_US")));
}

} // namespace
} // namespace lumavert
