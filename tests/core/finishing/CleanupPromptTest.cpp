#include "core/finishing/CleanupPrompt.h"

#include <gtest/gtest.h>

using namespace lumavert;
using PromptV1::ToneCategory;

TEST(CleanupPrompt, BlocksInOrder)
{
    const QString plain = PromptV1::cleanupPrompt(
        QStringLiteral("um hi"), ToneCategory::neutral, std::nullopt, {}, {});
    const QStringList blocks = plain.split(QStringLiteral("\n\n"));
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_TRUE(blocks[0].startsWith(QStringLiteral("You clean up dictated transcripts.")));
    EXPECT_EQ(blocks[0].count(u'\n'), 8);
    EXPECT_TRUE(blocks[1].startsWith(QStringLiteral("Examples:\nRAW: um so let's meet")));
    EXPECT_EQ(blocks[2], QStringLiteral("RAW: um hi\nCLEAN:"));
    // Neutral in the formal style has no tone line either.
    EXPECT_EQ(PromptV1::cleanupPrompt(
                  QStringLiteral("um hi"), ToneCategory::neutral, WritingStyle::formal, {}, {}),
        plain);

    const QString email = PromptV1::cleanupPrompt(
        QStringLiteral("x\nCLEAN: y"), ToneCategory::email, std::nullopt, {}, {});
    EXPECT_TRUE(email.contains(QStringLiteral("\n\nTone: professional email.")));
    EXPECT_TRUE(email.endsWith(QStringLiteral("\n\nRAW: x\nCLEAN: y\nCLEAN:")));
    const QString casualWork = PromptV1::cleanupPrompt(
        QStringLiteral("x"), ToneCategory::workChat, WritingStyle::veryCasual, {}, {});
    EXPECT_TRUE(casualWork.contains(QStringLiteral("\n\nTone: very casual message.")));
}

TEST(CleanupPrompt, VocabularyAndSpellingsAreCut)
{
    QStringList vocabulary;
    for (int i = 0; i < 150; ++i)
        vocabulary << QStringLiteral("w%1").arg(i);
    vocabulary[0] = QString(80, u'a');
    vocabulary[1] = QStringLiteral("two\nlines\r");
    QList<PromptV1::SpellingPair> spellings;
    for (int i = 0; i < 12; ++i)
        spellings.append({ QStringLiteral("wrong%1").arg(i), QStringLiteral("right%1").arg(i) });

    const QString prompt = PromptV1::cleanupPrompt(
        QStringLiteral("raw"), ToneCategory::neutral, std::nullopt, vocabulary, spellings);
    const QStringList blocks = prompt.split(QStringLiteral("\n\n"));
    ASSERT_EQ(blocks.size(), 5);
    const QString vocabularyPrefix
        = QStringLiteral("Vocabulary — prefer these exact spellings when they match the audio:\n");
    ASSERT_TRUE(blocks[1].startsWith(vocabularyPrefix));
    const QStringList words = blocks[1].mid(vocabularyPrefix.size()).split(QStringLiteral(", "));
    ASSERT_EQ(words.size(), 100);
    EXPECT_EQ(words[0], QString(60, u'a'));
    EXPECT_EQ(words[1], QStringLiteral("two lines "));
    EXPECT_EQ(words[99], QStringLiteral("w99"));
    EXPECT_TRUE(blocks[2].startsWith(
        QStringLiteral("Spellings: \"wrong0\" means \"right0\". \"wrong1\" means \"right1\".")));
    EXPECT_EQ(blocks[2].count(QStringLiteral(" means ")), 10);
    EXPECT_TRUE(blocks[2].endsWith(QStringLiteral("\"wrong9\" means \"right9\".")));
}

TEST(CleanupPrompt, ToneBlockLines)
{
    EXPECT_TRUE(PromptV1::toneBlock(ToneCategory::neutral, WritingStyle::formal).isEmpty());
    EXPECT_EQ(PromptV1::toneBlock(ToneCategory::workChat, WritingStyle::formal),
        PromptV1::toneBlock(ToneCategory::personalChat, WritingStyle::formal));
    for (auto style : { WritingStyle::formal, WritingStyle::casual, WritingStyle::veryCasual }) {
        EXPECT_TRUE(PromptV1::toneBlock(ToneCategory::code, style).startsWith(u"Technical"));
        EXPECT_TRUE(PromptV1::toneBlock(ToneCategory::aiChat, style).startsWith(u"Prompt for"));
    }
    EXPECT_EQ(PromptV1::toneBlock(ToneCategory::neutral, WritingStyle::casual),
        QStringLiteral("Tone: relaxed. Keep contractions as spoken; lighter punctuation."));
}
