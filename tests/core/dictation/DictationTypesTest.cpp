#include "core/dictation/SessionPurpose.h"
#include "core/dictation/TranscriptionError.h"

#include <gtest/gtest.h>

using namespace lumavert;

TEST(TranscriptionError, CaseNamesAreTheBareNames)
{
    using Case = TranscriptionError::Case;
    const std::pair<TranscriptionError, const char*> table[] = {
        { TranscriptionError::network(QStringLiteral("reset")), "network" },
        { TranscriptionError::badRequest(QStringLiteral("bad")), "badRequest" },
        { TranscriptionError::modelUnavailable(QStringLiteral("m")), "modelUnavailable" },
        { TranscriptionError::offline(), "offline" },
        { TranscriptionError::auth(), "auth" },
        { TranscriptionError::rateLimitedDaily(), "rateLimitedDaily" },
        { TranscriptionError::rateLimitedTransient(), "rateLimitedTransient" },
        { TranscriptionError::timeout(), "timeout" },
        { TranscriptionError::emptyTranscript(), "emptyTranscript" },
        { TranscriptionError::safetyBlocked(), "safetyBlocked" },
        { TranscriptionError::implausible(), "implausible" },
        { TranscriptionError::signedOut(), "signedOut" },
    };
    for (const auto& [error, name] : table) {
        EXPECT_EQ(error.caseName(), QLatin1String(name));
        EXPECT_EQ(TranscriptionError::caseFromName(QLatin1String(name)), error.kind());
    }
    EXPECT_FALSE(TranscriptionError::caseFromName(QStringLiteral("Offline")).has_value());
    EXPECT_EQ(TranscriptionError(Case::offline), TranscriptionError::offline());
}

TEST(TranscriptionError, EqualityComparesThePayload)
{
    EXPECT_EQ(TranscriptionError::network(QStringLiteral("a")),
        TranscriptionError::network(QStringLiteral("a")));
    EXPECT_NE(TranscriptionError::network(QStringLiteral("a")),
        TranscriptionError::network(QStringLiteral("b")));
    EXPECT_NE(TranscriptionError::network(QStringLiteral("a")),
        TranscriptionError::badRequest(QStringLiteral("a")));
    EXPECT_NE(TranscriptionError::modelUnavailable(QStringLiteral("m")),
        TranscriptionError::modelUnavailable(QStringLiteral("m"), QStringLiteral("gone")));
}

TEST(SessionPurpose, RawValuesAreTheCaseNames)
{
    for (auto purpose : { SessionPurpose::dictation, SessionPurpose::ask, SessionPurpose::reply,
             SessionPurpose::instruction, SessionPurpose::agent })
        EXPECT_EQ(sessionPurposeFromRaw(toRaw(purpose)), purpose);
    EXPECT_EQ(toRaw(SessionPurpose::instruction), QStringLiteral("instruction"));
    EXPECT_FALSE(sessionPurposeFromRaw(QStringLiteral("Ask")).has_value());
}
