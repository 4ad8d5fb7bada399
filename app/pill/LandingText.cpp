#include "app/pill/LandingText.h"

#include "base/TranslateLanguages.h"
#include "core/input/PasteKeys.h"

namespace lumavert::LandingText {
namespace {

Pill message(const QString& text, std::optional<PillAction> action, double seconds)
{
    Pill pill;
    pill.kind = Pill::Kind::message;
    pill.text = text;
    pill.action = action;
    pill.seconds = seconds;
    return pill;
}

Pill silent(const Facts& facts)
{
    if (!facts.microphoneAuthorized) {
        Pill pill
            = message(QStringLiteral("Microphone access is off"), PillAction::microphonePrivacy, 7);
        pill.attention = true;
        return pill;
    }
    switch (facts.landing.silenceReason) {
    case SilenceReason::tooNoisy:
        return message(QStringLiteral("Too noisy to hear you. Saved."), PillAction::history, 7);
    case SilenceReason::nothingSaid:
        return {};
    case SilenceReason::noSpeech:
        break;
    }
    if (facts.consecutiveSilentSessions < 2)
        return message(QStringLiteral("Didn't hear anything."), std::nullopt, 2);
    return message(
        QStringLiteral("Can't hear you. Check your mic?"), PillAction::microphoneSettings, 7);
}

Pill inserted(const Facts& facts)
{
    const DictationLanding& landing = facts.landing;
    if (landing.routed<VoiceEdit>()) {
        if (facts.landedInDraft)
            return message(QStringLiteral("Changed. Ctrl+Z to undo."), std::nullopt, 3);
        // No Undo that could only fail: a paste into a terminal is never taken back.
        const QString text = facts.replacedDraft ? QStringLiteral("Replaced your draft.")
                                                 : QStringLiteral("Changed.");
        if (!facts.canUndo)
            return message(text, std::nullopt, 3);
        return message(text, PillAction::undoEdit, 10);
    }
    if (landing.answered && facts.formNotice) {
        const bool stopped = facts.formNotice->startsWith(QStringLiteral("Stopped."));
        return message(
            *facts.formNotice, stopped ? std::nullopt : std::optional(PillAction::undoFill), 10);
    }
    if (landing.answered || landing.routed<AgentReply>()) {
        if (facts.screenReminder)
            return message(QStringLiteral("Lumavert couldn't see your screen"),
                PillAction::screenRecording, 8);
        return {};
    }
    // A translation is a finishing step of its own: it keeps its "Written in" message and undo.
    if (!landing.finish && !landing.translatedTo) {
        if (landing.note)
            return message(*landing.note, std::nullopt, 3.5);
        if (facts.noticeWaiting) {
            Pill waiting;
            waiting.kind = Pill::Kind::waitingNotice;
            return waiting;
        }
        Pill rest;
        rest.checkCelebrations = true;
        return rest;
    }
    const auto undo = facts.canUndo ? std::optional(PillAction::useWhatISaid) : std::nullopt;
    if (landing.translatedTo)
        return message(
            QStringLiteral("Written in ") + TranslateLanguages::shortName(*landing.translatedTo),
            undo, 10);
    if (landing.finish->contains(QStringLiteral("polish")))
        return message(QStringLiteral("Polished"), undo, 10);
    return message(QStringLiteral("Organized as a prompt"), undo, 10);
}

} // namespace

Pill landing(const Facts& facts)
{
    const QString keys = PasteKeys::name(facts.landing.pasteKeys);
    switch (facts.landing.outcome) {
    case DictationOutcome::awaitingChip:
        return message(
            QStringLiteral("You switched apps — press ") + keys + QStringLiteral(" to paste"),
            std::nullopt, 5);
    case DictationOutcome::copiedToClipboard:
        return message((facts.landing.note ? QStringLiteral("Copied as you said it — press ")
                                           : QStringLiteral("Copied — press "))
                + keys + QStringLiteral(" to paste"),
            std::nullopt, 4);
    case DictationOutcome::heldForSecureField:
        return message(QStringLiteral("Can't type in this field. Saved."), std::nullopt, 4);
    case DictationOutcome::queuedForRetry:
        return message(QStringLiteral("You're offline. Saved."), std::nullopt, 4);
    case DictationOutcome::silent:
        return silent(facts);
    case DictationOutcome::editFailed:
        return message(facts.landing.voiceEditMessage.value_or(
                           QStringLiteral("Couldn't change it. Your text is safe.")),
            std::nullopt, 5);
    case DictationOutcome::inserted:
        return inserted(facts);
    }
    return {};
}

Failure failure(DictationFailure failure, bool hasApiKey, bool hasModelOverride)
{
    const auto saved = [](const char* text, std::optional<PillAction> action, double seconds) {
        return Failure { QString::fromUtf8(text), action, seconds, false };
    };
    switch (failure) {
    case DictationFailure::audio:
    case DictationFailure::noAudio:
        return saved("Mic wasn't ready. Try again.", PillAction::microphoneSettings, 8);
    case DictationFailure::noMicrophone:
        return saved("No mic found. Connect one.", PillAction::microphoneSettings, 8);
    case DictationFailure::network:
        return saved("No connection. Saved.", PillAction::history, 8);
    case DictationFailure::auth:
        return Failure { hasApiKey ? QStringLiteral("Your Gemini key isn't working. Saved.")
                                   : QStringLiteral("Add your Gemini key to start. Saved."),
            PillAction::apiKey, 8, true };
    case DictationFailure::modelAccess:
        return Failure { hasModelOverride ? QStringLiteral("Check Advanced settings. Saved.")
                                          : QStringLiteral("Your key can't do speech yet. Saved."),
            PillAction::apiKey, 8, true };
    case DictationFailure::badRequest:
    case DictationFailure::validation:
        return saved("Couldn't write this one. Saved.", PillAction::history, 8);
    case DictationFailure::rateLimited:
        return saved("Google is busy. Trying again soon.", std::nullopt, 6);
    case DictationFailure::quotaExhausted:
        return saved("Your Gemini key hit its limit. Saved.", std::nullopt, 6);
    case DictationFailure::timeout:
        return saved("Took too long. Saved.", PillAction::history, 8);
    case DictationFailure::safetyBlocked:
        return saved("Google wouldn't process this. Saved.", PillAction::history, 8);
    case DictationFailure::storage:
        // Raised when a file the upload needs can't be written: the recording itself is kept.
        return saved("Your disk is full. Saved.", PillAction::history, 8);
    case DictationFailure::signedOut:
        return saved("You're signed out. Saved.", PillAction::signIn, 8);
    }
    return {};
}

QString queueReady(int count)
{
    if (count == 1)
        return QStringLiteral("Your queued dictation is ready. It's in Dictation.");
    return QString::number(count)
        + QStringLiteral(" queued dictations are ready. They're in Dictation.");
}

QString drainBlocked(const TranscriptionError& error)
{
    if (error.kind() == TranscriptionError::Case::auth)
        return QStringLiteral("Queued dictations are waiting — fix your API key in Settings");
    return QStringLiteral("Daily quota reached — queued dictations will retry later");
}

QString quotedWordList(const QStringList& words)
{
    QStringList quoted;
    for (const QString& word : words)
        quoted.append(QStringLiteral("\u201C") + word + QStringLiteral("\u201D"));
    if (quoted.size() <= 1)
        return quoted.value(0);
    const QString last = quoted.takeLast();
    return quoted.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace lumavert::LandingText
