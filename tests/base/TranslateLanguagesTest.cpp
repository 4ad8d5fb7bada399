#include "base/TranslateLanguages.h"

#include <gtest/gtest.h>

using namespace lumavert;

TEST(TranslateLanguages, DisplayNames)
{
    const std::vector<std::pair<QString, QString>> cases {
        { "es-419", "Spanish (Latin America)" },
        { "zh-CN", "Chinese (Simplified)" },
        { "zh_TW", "Chinese (Traditional)" },
        { "sr-Cyrl", "Serbian (Cyrillic)" },
        { "sr_Latn", "Serbian (Latin)" },
        { "fa-AF", "Dari" },
        { "fa-Latn", "Finglish" },
        // Regional tags name their region; other tags only their language.
        { "en-GB", "English (United Kingdom)" },
        { "ar-EG", "Arabic (Egypt)" },
        { "ar-SA", "Arabic" },
        { "de-DE", "German" },
        { "fa-IR", "Persian" },
        { "nb-NO", "Norwegian Bokmål" },
        { "he", "Hebrew" },
        // Nothing known: the tag exactly as given.
        { "qqq_ZZ", "qqq_ZZ" },
        { "", "" },
    };
    for (const auto& [tag, name] : cases)
        EXPECT_EQ(TranslateLanguages::displayName(tag), name) << tag.toStdString();
}

TEST(TranslateLanguages, ShortNamesDropTheRegion)
{
    const std::vector<std::pair<QString, QString>> cases {
        { "es-419", "Spanish" },
        { "es-ES", "Spanish" },
        { "zh_TW", "Chinese" },
        { "sr-Cyrl", "Serbian" },
        { "fa-AF", "Dari" },
        { "fa_Latn", "Finglish" },
        { "pt-BR", "Portuguese" },
        { "qqq-ZZ", "qqq-ZZ" },
    };
    for (const auto& [tag, name] : cases)
        EXPECT_EQ(TranslateLanguages::shortName(tag), name) << tag.toStdString();
}
