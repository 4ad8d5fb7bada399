#include "core/dictation/DictationFailure.h"
#include "core/dictation/OfflineFallback.h"
#include "core/dictation/VerbatimRetry.h"

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

TranscriptionFailure foreign(const char* description)
{
    return OtherTranscriptionFailure { QString::fromLatin1(description) };
}

TranscriptionResult result(const QString& raw, const QString& cleaned)
{
    return { raw, cleaned, QStringLiteral("model"), std::nullopt };
}

} // namespace

TEST(DictationFailure, FromEveryTranscriptionError)
{
    const std::pair<TranscriptionFailure, DictationFailure> table[] = {
        { TranscriptionError::network(QStringLiteral("-1004")), DictationFailure::network },
        { TranscriptionError::offline(), DictationFailure::network },
        { TranscriptionError::badRequest(QStringLiteral("bad")), DictationFailure::badRequest },
        { TranscriptionError::modelUnavailable(QStringLiteral("m")),
            DictationFailure::modelAccess },
        { TranscriptionError::auth(), DictationFailure::auth },
        { TranscriptionError::rateLimitedDaily(), DictationFailure::quotaExhausted },
        { TranscriptionError::rateLimitedTransient(), DictationFailure::rateLimited },
        { TranscriptionError::timeout(), DictationFailure::timeout },
        { TranscriptionError::emptyTranscript(), DictationFailure::validation },
        { TranscriptionError::implausible(), DictationFailure::validation },
        { TranscriptionError::safetyBlocked(), DictationFailure::safetyBlocked },
        { TranscriptionError::signedOut(), DictationFailure::signedOut },
        { foreign("cancelled"), DictationFailure::network },
        { foreign("could not decode the reply"), DictationFailure::network },
        { OtherTranscriptionFailure {
              QStringLiteral("writeFailed(No space left on device)"), true },
            DictationFailure::storage },
    };
    for (const auto& [failure, expected] : table)
        EXPECT_EQ(dictationFailureFrom(failure), expected) << qPrintable(describe(failure));
}

TEST(OfflineFallback, OnlyOfflineAndUnreachableHostCodesAreOffline)
{
    const std::pair<TranscriptionFailure, bool> table[] = {
        { TranscriptionError::offline(), true },
        { TranscriptionError::network(QStringLiteral("3")), true }, // host not found
        { TranscriptionError::network(QStringLiteral("1")), true }, // connection refused
        { TranscriptionError::network(QStringLiteral("99")), true }, // network unreachable
        { TranscriptionError::network(QStringLiteral("6")), true }, // TLS handshake failed
        { TranscriptionError::network(QStringLiteral("5")), false }, // cancelled
        { TranscriptionError::network(QStringLiteral("http_503")), false },
        // The numbers of another platform mean nothing here.
        { TranscriptionError::network(QStringLiteral("-1003")), false },
        { TranscriptionError::network(QStringLiteral("-1004")), false },
        { TranscriptionError::network(QStringLiteral("3 ")), false },
        { TranscriptionError::badRequest(QStringLiteral("3")), false },
        { TranscriptionError::timeout(), false },
        { foreign("-1004"), false },
    };
    for (const auto& [failure, offline] : table)
        EXPECT_EQ(OfflineFallback::isOffline(failure), offline) << qPrintable(describe(failure));
}

TEST(OfflineFallback, DominantLanguageNeedsSeventyPercentOfTheWords)
{
    // The recogniser reads a prefix "xx:" from each text; "?" texts have no language.
    const OfflineFallback::Recognizer recognize
        = [](const QString& text) -> std::optional<QString> {
        if (text.startsWith(u'?'))
            return std::nullopt;
        return text.section(u':', 0, 0);
    };
    auto words = [](const char* language, int count) {
        QString text = QString::fromLatin1(language) + u':';
        for (int i = 0; i < count; ++i)
            text += QStringLiteral(" w");
        return text; // the prefix counts as a word too
    };
    struct Case
    {
        const char* name;
        QStringList texts;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        { "80 percent", { words("en", 7), words("de", 1) }, "en" },
        { "exactly 70 percent", { words("en", 6), words("de", 2) }, "en" },
        { "60 percent", { words("en", 5), words("de", 3) }, std::nullopt },
        { "summed over texts", { words("en", 3), words("de", 1), words("en", 3) }, "en" },
        { "unknown texts do not count", { words("en", 2), "? a b c d e f g h i j" }, "en" },
        { "Persian letter in Arabic", { QStringLiteral("ar: سلام دنیا ی") }, "fa" },
        { "empty", {}, std::nullopt },
        { "whitespace only", { QStringLiteral("   "), QStringLiteral("\n") }, std::nullopt },
    };
    const OfflineFallback::Recognizer whitespaceAsEnglish
        = [](const QString&) { return std::optional<QString>(QStringLiteral("en")); };
    for (const auto& c : cases) {
        const auto& recognizer
            = QString::fromLatin1(c.name) == u"whitespace only" ? whitespaceAsEnglish : recognize;
        EXPECT_EQ(OfflineFallback::dominantLanguage(c.texts, recognizer), c.expected) << c.name;
    }
    EXPECT_TRUE(OfflineFallback::hasPersianLetter(QStringLiteral("گ")));
    EXPECT_FALSE(OfflineFallback::hasPersianLetter(QStringLiteral("كتاب")));
}

TEST(VerbatimRetry, SettlementTable)
{
    const auto first
        = result(QStringLiteral("lets meet at three"), QStringLiteral("Let's meet at 3."));
    // 34 ideographs in one word estimate 13.6 units; 13 words estimate 13.
    const QString longCjk = QString(34, QChar(0x4E00));
    QStringList thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen << QStringLiteral("w%1").arg(i);
    struct Case
    {
        const char* name;
        TranscriptionResult retry;
        VerbatimRetry::Verdict verdict;
        std::optional<TranscriptionResult> kept;
    };
    using V = VerbatimRetry::Verdict;
    const auto gateAccepts = result(QStringLiteral("let's meet at three"), QStringLiteral("x"));
    const auto gateRejects = result(thirteen.join(u' '), thirteen.join(u' '));
    const Case cases[] = {
        { "identical", first, V::implausible, std::nullopt },
        { "too long for 2 s", result(longCjk, longCjk), V::implausible, std::nullopt },
        { "looping",
            result(QStringLiteral("go"), QStringLiteral("go go go go and then we stop now")),
            V::implausible, std::nullopt },
        { "gate accepts the first", gateAccepts, V::falseAlarm, first },
        { "13 units fit 2 s; gate rejects", gateRejects, V::verbatimRetry, gateRejects },
    };
    for (const auto& c : cases) {
        const auto settlement = VerbatimRetry::settle(first, c.retry, 2.0);
        EXPECT_EQ(settlement.verdict, c.verdict) << c.name;
        EXPECT_EQ(settlement.result, c.kept) << c.name;
    }
    EXPECT_EQ(VerbatimRetry::word(V::falseAlarm), QStringLiteral("falseAlarm"));
    EXPECT_EQ(VerbatimRetry::word(V::verbatimRetry), QStringLiteral("verbatimRetry"));
    EXPECT_EQ(VerbatimRetry::word(V::implausible), QStringLiteral("implausible"));
}

TEST(TranscriptionError, AbsentAndEmptyDetailDiffer)
{
    EXPECT_NE(TranscriptionError::modelUnavailable(QStringLiteral("m")),
        TranscriptionError::modelUnavailable(QStringLiteral("m"), QString()));
    EXPECT_EQ(TranscriptionError::modelUnavailable(QStringLiteral("m"), QString()),
        TranscriptionError::modelUnavailable(QStringLiteral("m"), QString()));
    EXPECT_NE(TranscriptionError::network(QStringLiteral("-1004")), TranscriptionError::offline());
}
