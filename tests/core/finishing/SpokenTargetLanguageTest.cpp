#include "core/finishing/SpokenTargetLanguage.h"

#include "core/finishing/ChatLanguage.h"

#include <gtest/gtest.h>

using namespace lumavert;
using SpokenTarget::Match;

TEST(SpokenTargetLanguage, FindsTheInstruction)
{
    struct Case
    {
        QString transcript;
        std::optional<Match> match;
    };
    const Case cases[] = {
        { "in Spanish: see you tomorrow", Match { "es-ES", "See you tomorrow", "in Spanish:" } },
        { "  in Spanish: see you tomorrow  ",
            Match { "es-ES", "See you tomorrow", "in Spanish:" } },
        { "Please write this in French, thank you",
            Match { "fr-FR", "Thank you", "Please write this in French," } },
        { "translate to German - thanks", Match { "de-DE", "Thanks", "translate to German -" } },
        { "translate into Italian: ci vediamo",
            Match { "it-IT", "Ci vediamo", "translate into Italian:" } },
        { "auf Deutsch: bis morgen", Match { "de-DE", "Bis morgen", "auf Deutsch:" } },
        { "in farsi: salam", Match { "fa-IR", "salam", "in farsi:" } },
        { "in Finglish: salam", Match { "fa-Latn", "Salam", "in Finglish:" } },
        { "in Norwegian Bokmål, hei", Match { "nb-NO", "Hei", "in Norwegian Bokmål," } },
        { "IN JAPANESE: arigato", Match { "ja-JP", "arigato", "IN JAPANESE:" } },
        { "به فارسی بنویس که فردا میام", Match { "fa-IR", "فردا میام", "به فارسی بنویس" } },
        { "لطفا به زبان انگلیسی ترجمه کن: سلام",
            Match { "en-US", "سلام", "لطفا به زبان انگلیسی ترجمه کن:" } },
        { "in Spanish see you tomorrow", std::nullopt },
        { "in Klingon, hello", std::nullopt },
        { "in Spanish,", std::nullopt },
        { "in Spanish: ...", std::nullopt },
        { "I said in Spanish: hola", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpokenTarget::parse(c.transcript), c.match) << c.transcript.toStdString();
}

TEST(SpokenTargetLanguage, LanguageNames)
{
    const auto& names = ChatLanguage::languageNames();
    struct Case
    {
        QString name;
        QString tag;
    };
    const Case cases[] = {
        { "english", "en-US" },
        { "Español", "es-ES" },
        { "castellano", "es-ES" },
        { "deutsch", "de-DE" },
        { "فارسی", "fa-IR" },
        { "عربی", "ar-SA" },
        { "ترکي", "tr-TR" },
        { "norwegian bokmal", "nb-NO" },
        { "portuguese", "pt-BR" },
        { "finglish", "fa-Latn" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(names.value(ChatLanguage::foldName(c.name)), c.tag) << c.name.toStdString();
}
