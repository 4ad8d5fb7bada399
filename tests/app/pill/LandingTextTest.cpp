#include "app/pill/LandingText.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Facts = LandingText::Facts;
using Pill = LandingText::Pill;

Facts outcome(DictationOutcome outcome)
{
    Facts facts;
    facts.landing.outcome = outcome;
    return facts;
}

Pill message(const char* text, std::optional<PillAction> action, double seconds)
{
    Pill pill;
    pill.kind = Pill::Kind::message;
    pill.text = QString::fromUtf8(text);
    pill.action = action;
    pill.seconds = seconds;
    return pill;
}

struct LandingCase
{
    const char* name;
    Facts facts;
    Pill pill;
};

std::vector<LandingCase> landingCases()
{
    std::vector<LandingCase> cases;
    const auto add = [&](const char* name, Facts facts, Pill pill) {
        cases.push_back({ name, std::move(facts), std::move(pill) });
    };

    Facts f = outcome(DictationOutcome::copiedToClipboard);
    add("copied", f, message("Copied — press Ctrl+V to paste", std::nullopt, 4));
    f.landing.pasteKeys = PasteShortcut::terminal;
    add("copied for a terminal", f,
        message("Copied — press Ctrl+Shift+V to paste", std::nullopt, 4));
    f.landing.pasteKeys = PasteShortcut::shiftInsert;
    f.landing.note = QStringLiteral("Inserted as you said it — couldn't translate");
    add("copied as said for xterm", f,
        message("Copied as you said it — press Shift+Insert to paste", std::nullopt, 4));
    f.landing.pasteKeys = PasteShortcut::standard;
    add("copied as said", f,
        message("Copied as you said it — press Ctrl+V to paste", std::nullopt, 4));

    f = outcome(DictationOutcome::awaitingChip);
    add("switched apps", f, message("You switched apps — press Ctrl+V to paste", std::nullopt, 5));
    f.landing.pasteKeys = PasteShortcut::terminal;
    add("switched to a terminal", f,
        message("You switched apps — press Ctrl+Shift+V to paste", std::nullopt, 5));

    f = outcome(DictationOutcome::silent);
    f.consecutiveSilentSessions = 1;
    add("first silence", f, message("Didn't hear anything.", std::nullopt, 2));
    f.consecutiveSilentSessions = 2;
    add("second silence", f,
        message("Can't hear you. Check your mic?", PillAction::microphoneSettings, 7));
    f.landing.silenceReason = SilenceReason::tooNoisy;
    add("too noisy", f, message("Too noisy to hear you. Saved.", PillAction::history, 7));
    f.landing.silenceReason = SilenceReason::nothingSaid;
    add("nothing said rests", f, Pill {});
    f.microphoneAuthorized = false;
    Pill off = message("Microphone access is off", PillAction::microphonePrivacy, 7);
    off.attention = true;
    add("no microphone permission, whatever the reason", f, off);

    f = outcome(DictationOutcome::editFailed);
    add("edit failed", f, message("Couldn't change it. Your text is safe.", std::nullopt, 5));
    f.landing.voiceEditMessage = QStringLiteral("Select some text first.");
    add("edit failed with its reason", f, message("Select some text first.", std::nullopt, 5));

    f = outcome(DictationOutcome::inserted);
    f.landing.route = VoiceEdit {};
    add("spoken edit that can't be taken back (a terminal)", f,
        message("Changed.", std::nullopt, 3));
    f.canUndo = true;
    add("spoken edit", f, message("Changed.", PillAction::undoEdit, 10));
    f.replacedDraft = true;
    add("spoken edit of a whole draft", f,
        message("Replaced your draft.", PillAction::undoEdit, 10));
    f.landedInDraft = true;
    add("spoken edit in our own draft", f, message("Changed. Ctrl+Z to undo.", std::nullopt, 3));

    f = outcome(DictationOutcome::inserted);
    f.landing.answered = true;
    f.formNotice = QStringLiteral("Filled 3 fields.");
    add("form fill", f, message("Filled 3 fields.", PillAction::undoFill, 10));
    f.formNotice = QStringLiteral("Stopped. Filled 1 field.");
    add("stopped form fill has no undo", f, message("Stopped. Filled 1 field.", std::nullopt, 10));
    f.formNotice.reset();
    add("ask rests", f, Pill {});
    f.screenReminder = true;
    add("ask without the screen", f,
        message("Lumavert couldn't see your screen", PillAction::screenRecording, 8));

    f = outcome(DictationOutcome::inserted);
    Pill celebrate;
    celebrate.checkCelebrations = true;
    add("plain insertion rests and looks for celebrations", f, celebrate);
    f.noticeWaiting = true;
    Pill waiting;
    waiting.kind = Pill::Kind::waitingNotice;
    add("plain insertion shows the waiting notice", f, waiting);
    f.landing.note = QStringLiteral("No internet — typed on your computer");
    add("insert note first", f, message("No internet — typed on your computer", std::nullopt, 3.5));

    f = outcome(DictationOutcome::inserted);
    f.landing.finish = QStringLiteral("polish");
    add("polished without undo", f, message("Polished", std::nullopt, 10));
    f.canUndo = true;
    add("polished with undo", f, message("Polished", PillAction::useWhatISaid, 10));
    f.landing.finish = QStringLiteral("promptOrganizer");
    add("organized", f, message("Organized as a prompt", PillAction::useWhatISaid, 10));

    // A translation with no other finishing step still says what it did and offers the undo.
    f = outcome(DictationOutcome::inserted);
    f.landing.translatedTo = QStringLiteral("de");
    f.canUndo = true;
    add("translated only", f, message("Written in German", PillAction::useWhatISaid, 10));
    f.noticeWaiting = true;
    add("translated with a notice waiting", f,
        message("Written in German", PillAction::useWhatISaid, 10));
    f.landing.finish = QStringLiteral("polish");
    add("translated and polished", f, message("Written in German", PillAction::useWhatISaid, 10));
    return cases;
}

TEST(LandingTextTest, eachOutcomeLandsWithItsOwnPill)
{
    for (const LandingCase& c : landingCases()) {
        SCOPED_TRACE(c.name);
        const Pill pill = LandingText::landing(c.facts);
        EXPECT_EQ(pill.kind, c.pill.kind);
        EXPECT_EQ(pill.text, c.pill.text);
        EXPECT_EQ(pill.action, c.pill.action);
        EXPECT_EQ(pill.seconds, c.pill.seconds);
        EXPECT_EQ(pill.attention, c.pill.attention);
        EXPECT_EQ(pill.checkCelebrations, c.pill.checkCelebrations);
    }
}

TEST(LandingTextTest, failuresSayWhatHappenedAndWhetherTheRecordingWaits)
{
    struct Case
    {
        DictationFailure failure;
        bool hasKey;
        bool hasOverride;
        LandingText::Failure expected;
    };
    const Case cases[] = {
        { DictationFailure::auth, false, false,
            { QStringLiteral("Add your Gemini key to start. Saved."), PillAction::apiKey, 8,
                true } },
        { DictationFailure::auth, true, false,
            { QStringLiteral("Your Gemini key isn't working. Saved."), PillAction::apiKey, 8,
                true } },
        { DictationFailure::modelAccess, true, false,
            { QStringLiteral("Your key can't do speech yet. Saved."), PillAction::apiKey, 8,
                true } },
        { DictationFailure::modelAccess, true, true,
            { QStringLiteral("Check Advanced settings. Saved."), PillAction::apiKey, 8, true } },
        { DictationFailure::noAudio, true, false,
            { QStringLiteral("Mic wasn't ready. Try again."), PillAction::microphoneSettings, 8,
                false } },
        { DictationFailure::rateLimited, true, false,
            { QStringLiteral("Google is busy. Trying again soon."), std::nullopt, 6, false } },
        { DictationFailure::storage, true, false,
            { QStringLiteral("Your disk is full. Saved."), PillAction::history, 8, false } },
        { DictationFailure::signedOut, true, false,
            { QStringLiteral("You're signed out. Saved."), PillAction::signIn, 8, false } },
        { DictationFailure::validation, true, false,
            { QStringLiteral("Couldn't write this one. Saved."), PillAction::history, 8, false } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(caseName(c.failure).toStdString());
        EXPECT_EQ(LandingText::failure(c.failure, c.hasKey, c.hasOverride), c.expected);
    }
}

TEST(LandingTextTest, queueNoticesCountInDigits)
{
    EXPECT_EQ(LandingText::queueReady(1),
        QStringLiteral("Your queued dictation is ready. It's in Dictation."));
    EXPECT_EQ(LandingText::queueReady(2),
        QStringLiteral("2 queued dictations are ready. They're in Dictation."));
    EXPECT_EQ(LandingText::drainBlocked(TranscriptionError::auth()),
        QStringLiteral("Queued dictations are waiting — fix your API key in Settings"));
    EXPECT_EQ(LandingText::drainBlocked(TranscriptionError::rateLimitedDaily()),
        QStringLiteral("Daily quota reached — queued dictations will retry later"));
}

} // namespace
} // namespace lumavert

namespace lumavert {
namespace {

TEST(LandingTextTest, quotesEachWordAndJoinsTheLastWithAnd)
{
    const std::pair<QStringList, QString> cases[] = {
        { {}, QString() },
        { { "Kelbrin" }, QStringLiteral("“Kelbrin”") },
        { { "first", "second" }, QStringLiteral("“first” and “second”") },
        { { "a", "b", "c" }, QStringLiteral("“a”, “b” and “c”") },
    };
    for (const auto& [words, text] : cases) {
        SCOPED_TRACE(words.join(',').toStdString());
        EXPECT_EQ(LandingText::quotedWordList(words), text);
    }
}

} // namespace
} // namespace lumavert
