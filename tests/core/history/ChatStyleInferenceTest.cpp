#include "core/history/ChatStyleInference.h"

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

struct Case
{
    const char* name;
    QStringList messages;
    std::optional<WritingStyle> expected;
};

} // namespace

TEST(ConversationStyle, InferredStyleTable)
{
    const QStringList tenOld { "Old One.", "Old Two.", "Fine.", "Sure.", "Ok.", "Yes.", "No.",
        "Maybe.", "Then.", "Done." };
    QStringList lastEightLower = tenOld;
    lastEightLower[0] = "ignored one";
    lastEightLower[1] = "ignored two";
    for (int i = 2; i < 10; ++i)
        lastEightLower[i] = lastEightLower[i].toLower();

    const Case cases[] = {
        { "too little to judge", { "ok see you", "" }, std::nullopt },
        { "two messages of twelve words are judged",
            { "I will be there at six tonight.", "Bring the charts and the notes." },
            WritingStyle::formal },
        { "two thirds lower case", { "hey there", "sounds good", "See you at Six" },
            WritingStyle::veryCasual },
        { "one third lower case, no periods", { "hey there", "Sounds Good", "See you at Six" },
            WritingStyle::casual },
        { "all questions", { "Are you there?", "Why not!", "Really?", "هل أنت هنا؟" },
            std::nullopt },
        { "two of three without period", { "Got It", "On My Way", "See You Then." },
            WritingStyle::casual },
        { "two of three with period", { "Got It.", "On My Way.", "See You Then" },
            WritingStyle::formal },
        { "ellipsis counts as no period", { "Well...", "Maybe...", "Fine." },
            WritingStyle::casual },
        { "no cased letters, periods decide", { "123.", "456.", "👍" }, WritingStyle::formal },
        { "only the last eight count", lastEightLower, WritingStyle::veryCasual },
        { "blank messages are dropped, not replaced",
            { "Old One.", "Old Two.", "  ", "\n", "ok", "sure", "yes", "fine", "Good.", "Great." },
            WritingStyle::veryCasual },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConversationStyle::inferredStyle(c.messages), c.expected) << c.name;
}
