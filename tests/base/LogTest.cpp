#include "base/Log.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumavert {
namespace {

TEST(LogRedact, KeysAndKeyBearingHeadersGoEverythingElseStays)
{
    const QStringList secrets { QStringLiteral("s3cret-KEY_value") };
    struct Case
    {
        const char* label;
        QString text;
        QString expected;
    };
    const std::vector<Case> cases {
        { "the secret itself", QStringLiteral("bad key s3cret-KEY_value here"),
            QStringLiteral("bad key <redacted> here") },
        { "an echoed header line",
            QStringLiteral("GET /v1\r\nx-goog-api-key: anything at all\r\nhost: a"),
            QStringLiteral("GET /v1\r\nx-goog-api-key: <redacted>\r\nhost: a") },
        { "a header in JSON", QStringLiteral("{\"X-Goog-Api-Key\": \"abc\", \"n\": 1}"),
            QStringLiteral("{\"X-Goog-Api-Key\": \"<redacted>\", \"n\": 1}") },
        { "a header in escaped JSON", QStringLiteral("\"authorization: Bearer ya29.x\\r\\nhost\""),
            QStringLiteral("\"authorization: <redacted>\\r\\nhost\"") },
        { "a cookie", QStringLiteral("Cookie: SID=1; HSID=2"),
            QStringLiteral("Cookie: <redacted>") },
        { "a key in a query", QStringLiteral("GET /v1/models?key=abc123&pageSize=1"),
            QStringLiteral("GET /v1/models?key=<redacted>&pageSize=1") },
        { "a Google-shaped key", QStringLiteral("key AIzaSyA1234567890abcdefghijklmnopqrstuv ok"),
            QStringLiteral("key <redacted> ok") },
        { "ordinary prose", QStringLiteral("authorization failed for the cookie monster"),
            QStringLiteral("authorization failed for the cookie monster") },
        { "nothing to do", QStringLiteral("Model not found"), QStringLiteral("Model not found") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Log::redact(c.text, secrets), c.expected) << c.label;

    // A secret too short to be told from a word is left to the patterns.
    EXPECT_EQ(
        Log::redact(QStringLiteral("a b c"), { QStringLiteral("b") }), QStringLiteral("a b c"));
}

TEST(LogRedact, AKeyOfAnyLengthLeavesAnAnswerThatStillReads)
{
    struct Case
    {
        const char* label;
        QString key;
        QByteArray answer;
        QByteArray expected;
    };
    const std::vector<Case> cases {
        { "a short key inside a message", QStringLiteral("rror"),
            R"({"error":{"message":"bad rror here"}})",
            R"({"error":{"message":"bad <redacted> here"}})" },
        { "a short key in a list", QStringLiteral("k3y"), R"([{"status":"k3y"}])",
            R"([{"status":"<redacted>"}])" },
        { "a short key in plain text", QStringLiteral("k3y"), "no k3y here", "no <redacted> here" },
        { "a short key only in the syntax", QStringLiteral("rror"), R"({"error":1})",
            R"({"error":1})" },
        { "a long key anywhere", QStringLiteral("s3cret-KEY_value"), R"({"m":"s3cret-KEY_value"})",
            R"({"m":"<redacted>"})" },
        { "no key", QString(), "k3y", "k3y" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Log::withoutKey(c.answer, c.key), c.expected) << c.label;
        // The key as a request's header holds it, its UTF-8 bytes.
        const QByteArray header = c.key.toUtf8();
        EXPECT_EQ(Log::withoutKey(c.answer, QByteArrayView(header)), c.expected) << c.label;
    }
    EXPECT_EQ(Log::withoutKey(QStringLiteral("closed: k3y"), QStringLiteral("k3y")),
        QStringLiteral("closed: <redacted>"));
}

TEST(LogRedact, DeveloperLoggingRevealsTextButNoKey)
{
    const QString line = QStringLiteral("x-goog-api-key: AIzaSyA1234567890abcdefghijklmnopqrstuv");
    Log::setRevealPrivate(false);
    EXPECT_EQ(Log::priv(line), QStringLiteral("<private>"));
    Log::setRevealPrivate(true);
    EXPECT_EQ(Log::priv(line), QStringLiteral("x-goog-api-key: <redacted>"));
    EXPECT_EQ(Log::priv(QStringLiteral("hello")), QStringLiteral("hello"));
    Log::setRevealPrivate(false);
}

TEST(LogQuiet, LibrariesUncategorizedDebugGoesOursStays)
{
    Log::quietUncategorizedDebug();
    EXPECT_FALSE(QLoggingCategory::defaultCategory()->isDebugEnabled());
    EXPECT_TRUE(QLoggingCategory::defaultCategory()->isWarningEnabled());
    EXPECT_TRUE(Log::session().isInfoEnabled());
    EXPECT_TRUE(Log::insertion().isWarningEnabled());
    QLoggingCategory::setFilterRules({});
}

} // namespace
} // namespace lumavert
