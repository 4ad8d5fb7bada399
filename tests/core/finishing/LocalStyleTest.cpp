#include "core/finishing/LocalStyle.h"

#include <gtest/gtest.h>

using namespace lumavert;
using PromptV1::ToneCategory;

TEST(LocalStyle, AppliesByCategoryAndStyle)
{
    struct Case
    {
        const char* name;
        QString text;
        ToneCategory category;
        WritingStyle style;
        QString styled;
    };
    const Case cases[] = {
        { "casual chat", "See you at 5.", ToneCategory::workChat, WritingStyle::casual,
            "See you at 5" },
        { "casual email: every line", "Hi Sam.\n\nSee you at 5.\n  \nBest.", ToneCategory::email,
            WritingStyle::casual, "Hi Sam\n\nSee you at 5\n  \nBest" },
        { "casual chat: only the end", "Hi Sam.\nSee you at 5.", ToneCategory::personalChat,
            WritingStyle::casual, "Hi Sam.\nSee you at 5" },
        { "ellipsis", "wait...", ToneCategory::personalChat, WritingStyle::casual, "wait..." },
        { "question", "Coming?", ToneCategory::personalChat, WritingStyle::casual, "Coming?" },
        { "trailing space trimmed with the period", "Done. ", ToneCategory::neutral,
            WritingStyle::casual, "Done" },
        { "nothing to drop keeps its spaces", " Done! ", ToneCategory::neutral,
            WritingStyle::casual, " Done! " },
        { "very casual", "Meet the Board at the NASA office about iPhone sales.",
            ToneCategory::workChat, WritingStyle::veryCasual,
            "meet the board at the NASA office about iPhone sales" },
        { "very casual keeps whitespace", "Hello  There\n\tFriend.", ToneCategory::personalChat,
            WritingStyle::veryCasual, "hello  there\n\tfriend" },
        { "code untouched", "Meet The Board.", ToneCategory::code, WritingStyle::veryCasual,
            "Meet The Board." },
        { "ai chat untouched", "Meet The Board.", ToneCategory::aiChat, WritingStyle::casual,
            "Meet The Board." },
        { "formal untouched", "Meet The Board.", ToneCategory::personalChat, WritingStyle::formal,
            "Meet The Board." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalStyle::apply(c.text, c.category, c.style), c.styled) << c.name;
}

TEST(LocalStyle, WordsThatKeepTheirCase)
{
    struct Case
    {
        QString word;
        bool keeps;
    };
    const Case cases[] = {
        { "I", false },
        { "OK", true },
        { "U.S.", true },
        { "@Team", true },
        { "Docs/Notes", true },
        { "Room42", true },
        { "Monday", false },
        { "Monday,", false },
        { "iPhone", true },
        { "McDonald", true },
        { "\"NASA\"", true },
        { "Élan", true }, // only A to Z count as capitals
        { "É", true },
        { "Report.pdf", true },
        { "Done.", false },
        { "hello", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalStyle::keepsCase(c.word), c.keeps) << c.word.toStdString();
}
