#include "core/agent/Intent.h"

#include <gtest/gtest.h>

using namespace lumavert;

TEST(IntentCleanReply, StripsPreamblesQuotesAndSpace)
{
    struct Case
    {
        const char* reply;
        const char* source;
        const char* cleaned;
    };
    const Case cases[] = {
        { "  Hola, ¿qué tal?\n", "Hi, how are you?", "Hola, ¿qué tal?" },
        { "Sure, here's the translation:\n\nHola amigo", "Hello friend", "Hola amigo" },
        { "Here is the text:\nBonjour", "", "Bonjour" },
        { "OK:\n\nDone", "Finish it", "Done" },
        // The preamble line needs a colon and a line break after it.
        { "Sure, I can come tomorrow.", "Sure, I can come tomorrow.",
            "Sure, I can come tomorrow." },
        { "Okay: fine", "", "Okay: fine" },
        // The source itself starts that way, so the line is content.
        { "Here's the plan:\nfirst we eat", "Here's the plan:\nfirst we eat",
            "Here's the plan:\nfirst we eat" },
        // One pair of quotes, straight or curly, matching kinds only.
        { "\"Hola\"", "Hi", "Hola" },
        { "\u201C Hola \u201D", "Hi", "Hola" },
        { "\"\"Hola\"\"", "Hi", "\"Hola\"" },
        { "\u201CHola\"", "Hi", "\u201CHola\"" },
        { "\"", "", "\"" },
        { "Certainly! Here it is:\n\"Ciao\"", "Hello", "Ciao" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Intent::cleanReply(QString::fromUtf8(c.reply), QString::fromUtf8(c.source)),
            QString::fromUtf8(c.cleaned))
            << c.reply;
    }
}

TEST(IntentCleanReply, APreambleLongerThanOneLineIsNotAPreamble)
{
    const QString reply
        = QStringLiteral("Sure ") + QString(81, QLatin1Char('x')) + QStringLiteral(":\nbody");
    EXPECT_EQ(Intent::cleanReply(reply, {}), reply);
    const QString shorter
        = QStringLiteral("Sure ") + QString(79, QLatin1Char('x')) + QStringLiteral(":\nbody");
    EXPECT_EQ(Intent::cleanReply(shorter, {}), QStringLiteral("body"));
}
