#include "base/DictationContext.h"
#include "base/SessionPurpose.h"
#include "base/TranscriptionError.h"
#include "core/history/SessionMeta.h"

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

TEST(DictationContext, ForRecordedSessionTakesTargetRouteAndKnownMode)
{
    SessionMeta meta(
        QUuid::createUuid(), QDateTime::currentDateTimeUtc(), SessionMeta::Status::queuedForRetry);
    meta.targetAppBundleID = QStringLiteral("org.mozilla.firefox");
    meta.targetAppName = QStringLiteral("Firefox");
    meta.aiSource = QStringLiteral("account");
    meta.writingMode = QStringLiteral("polished");
    meta.purpose = QStringLiteral("ask");

    const DictationContext context = DictationContext::forRecordedSession(meta);
    EXPECT_EQ(context.targetAppBundleID, QStringLiteral("org.mozilla.firefox"));
    EXPECT_EQ(context.targetAppName, QStringLiteral("Firefox"));
    EXPECT_EQ(context.aiSource, QStringLiteral("account"));
    EXPECT_EQ(context.writingMode, WritingMode::polished);
    EXPECT_EQ(context.purpose, SessionPurpose::dictation);

    meta.writingMode = QStringLiteral("Polished");
    EXPECT_FALSE(DictationContext::forRecordedSession(meta).writingMode.has_value());
    meta.writingMode.reset();
    EXPECT_FALSE(DictationContext::forRecordedSession(meta).writingMode.has_value());
}

TEST(SessionPurpose, OnlyAskReplyAndInstructionAreRequests)
{
    const std::pair<SessionPurpose, bool> table[] = {
        { SessionPurpose::dictation, false },
        { SessionPurpose::ask, true },
        { SessionPurpose::reply, true },
        { SessionPurpose::instruction, true },
        { SessionPurpose::agent, false },
    };
    for (const auto& [purpose, request] : table)
        EXPECT_EQ(isRequest(purpose), request) << qPrintable(toRaw(purpose));
    EXPECT_FALSE(sessionPurposeFromRaw(QStringLiteral("Dictation")).has_value());
}

TEST(DictationContext, DefaultsAndFieldByFieldEquality)
{
    DictationContext a;
    a.targetAppBundleID = QStringLiteral("org.gnome.TextEditor");
    a.targetAppName = QStringLiteral("Text Editor");
    a.targetPID = 4242;
    a.aiSource = QStringLiteral("ownKey");
    EXPECT_EQ(a.purpose, SessionPurpose::dictation);
    EXPECT_FALSE(a.category || a.style || a.writingMode || a.selectedText || a.outputLanguage);
    EXPECT_FALSE(a.organizePrompts || a.terminal || a.pasteOnly || a.forceVerbatim);
    EXPECT_TRUE(a.hints.isEmpty() && a.styleSample.isEmpty() && a.languageExamples.isEmpty());

    DictationContext b = a;
    EXPECT_EQ(a, b);
    a.hints = { QStringLiteral("Qt"), QStringLiteral("ICU") };
    b.hints = { QStringLiteral("ICU"), QStringLiteral("Qt") };
    EXPECT_NE(a, b);
    b = a;
    b.selectedText = QString();
    EXPECT_NE(a, b);
    b = a;
    b.category = PromptV1::ToneCategory::email;
    EXPECT_NE(a, b);
}
