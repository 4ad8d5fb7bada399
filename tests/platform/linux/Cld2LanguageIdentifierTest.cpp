#include "platform/linux/Cld2LanguageIdentifier.h"

#include <gtest/gtest.h>

using namespace lumavert;

TEST(Cld2LanguageIdentifier, NamesTheLanguageOfSentences)
{
    const Cld2LanguageIdentifier identifier;
    const std::vector<std::pair<QString, QString>> cases {
        { "This is a plain English sentence about the weather today.", "en" },
        { "Hola, ¿cómo estás? Hoy vamos a la playa con mis amigos.", "es" },
        { "Bonjour tout le monde, je suis très content de vous voir.", "fr" },
        { "Привет, как дела? У меня всё хорошо, спасибо.", "ru" },
        // CLD2's own codes for these are "iw" and "no".
        { "שלום, מה שלומך היום? אני בסדר גמור, תודה.", "he" },
        { "Jeg har det bra, takk. Vi ses i morgen på kontoret.", "nb" },
        { "سلام، حال شما چطور است؟ من خوبم، ممنون.", "fa" },
        { "今天天气很好，我们去公园散步吧。", "zh" },
        { "これは日本語の文章です。今日はいい天気ですね。", "ja" },
    };
    for (const auto& [text, language] : cases) {
        const auto found = identifier.hypotheses(text, 5);
        ASSERT_FALSE(found.empty()) << text.toStdString();
        EXPECT_EQ(found.front().language, language) << text.toStdString();
        EXPECT_GE(found.front().probability, 0.8) << text.toStdString();
        EXPECT_LE(found.front().probability, 1.0);
    }
}

TEST(Cld2LanguageIdentifier, HypothesesAreOrderedAndCapped)
{
    const Cld2LanguageIdentifier identifier;
    const QString mixed
        = "The meeting is tomorrow morning at the main office downtown, and everyone should bring "
          "their laptops and the printed reports. La reunión es mañana por la mañana en la oficina "
          "principal del centro, y todos deben traer sus portátiles y los informes impresos.";
    const auto found = identifier.hypotheses(mixed, 5);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].language, "es");
    EXPECT_EQ(found[1].language, "en");
    for (size_t i = 1; i < found.size(); ++i)
        EXPECT_GE(found[i - 1].probability, found[i].probability);
    double total = 0;
    for (const auto& hypothesis : found)
        total += hypothesis.probability;
    EXPECT_LE(total, 1.0 + 1e-9);
    EXPECT_EQ(identifier.hypotheses(mixed, 1).size(), 1u);
    EXPECT_TRUE(identifier.hypotheses(mixed, 0).empty());
}

TEST(Cld2LanguageIdentifier, NoClueGivesNoHypotheses)
{
    const Cld2LanguageIdentifier identifier;
    for (const QString& text :
        { QString(), QStringLiteral("   "), QStringLiteral("12345 !!! 678") })
        EXPECT_TRUE(identifier.hypotheses(text, 5).empty()) << text.toStdString();
}

TEST(Cld2LanguageIdentifier, CodesInTheSystemsForm)
{
    const std::vector<std::pair<QString, QString>> cases {
        { "iw", "he" },
        { "no", "nb" },
        { "jw", "jv" },
        { "zh-Hant", "zh" },
        { "sr-ME", "sr" },
        { "en", "en" },
        { "un", "" },
        { "xxx", "" },
        { "xx-Latn", "" },
        { "zzb", "" },
    };
    for (const auto& [code, normalized] : cases)
        EXPECT_EQ(Cld2LanguageIdentifier::normalizedCode(code), normalized) << code.toStdString();
}
