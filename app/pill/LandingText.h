#pragma once

#include "app/pill/PillAction.h"
#include "base/TranscriptionError.h"
#include "core/dictation/DictationFailure.h"
#include "core/dictation/DictationLanding.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace lumavert {

// The words and buttons the pill shows when a dictation lands or fails. The sentences are the
// product's: each says what happened, and ends with "Saved." where the recording waits in the
// history for a retry.
namespace LandingText {

// What the controller knows about the dictation that just landed.
struct Facts
{
    // What the dictation told when it landed; its paste keys are those of the application in
    // front when the user switched away.
    DictationLanding landing;
    bool microphoneAuthorized = true;
    // Already counting the dictation that just landed.
    int consecutiveSilentSessions = 0;
    bool landedInDraft = false;
    bool replacedDraft = false;
    bool screenReminder = false;
    std::optional<QString> formNotice;
    bool noticeWaiting = false;
    bool canUndo = false;
};

struct Pill
{
    enum class Kind {
        message,
        // The pill returns to rest.
        rest,
        // The notice held back for the end of the dictation is shown in its own words and time.
        waitingNotice,
    };
    Kind kind = Kind::rest;
    QString text;
    std::optional<PillAction> action;
    double seconds = 0;
    // The status item asks for attention.
    bool attention = false;
    // Resting after a plain insertion: time to look for a celebration.
    bool checkCelebrations = false;

    bool operator==(const Pill&) const = default;
};

Pill landing(const Facts& facts);

struct Failure
{
    QString text;
    std::optional<PillAction> action;
    double seconds = 0;
    bool attention = false;

    bool operator==(const Failure&) const = default;
};

Failure failure(DictationFailure failure, bool hasApiKey, bool hasModelOverride);

// Each word between “ and ”, the last joined with " and ", the others with ", ".
QString quotedWordList(const QStringList& words);

// The notice after the retry queue transcribed `count` queued dictations.
QString queueReady(int count);
// The notice after a drain stopped on an error retrying cannot cure.
QString drainBlocked(const TranscriptionError& error);

} // namespace LandingText

} // namespace lumavert
