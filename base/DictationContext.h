#pragma once

#include "base/PromptV1.h"
#include "base/SessionPurpose.h"
#include "base/WritingMode.h"
#include "base/WritingStyle.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace lumavert {

struct SessionMeta;

// The context of one dictation: where its text is going and how it is to be written. The first
// six fields are what the coordinator knows when a session begins; the target's identifier, name
// and route are empty when unknown.
struct DictationContext
{
    QString targetAppBundleID;
    QString targetAppName;
    std::optional<qint32> targetPID;
    // Refreshed at key-up.
    std::optional<QString> selectedText;
    // "ownKey" or "account".
    QString aiSource;
    std::optional<QString> outputLanguage;

    std::optional<PromptV1::ToneCategory> category;
    std::optional<WritingStyle> style;
    // Lets the finishing step organise a dictated prompt when the user's setting allows it.
    bool organizePrompts = false;
    bool terminal = false;
    // The target accepts text only by paste.
    bool pasteOnly = false;
    // Text the user wrote or chose (an answer, a draft, a past dictation, a reply, a form's
    // value) goes in as it is: never fitted to its neighbours as dictated words are, only
    // spaced from the word before the caret.
    bool exactText = false;
    // Terms read from the screen, sent as extra vocabulary.
    QStringList hints;
    // The user's own recent messages in the target conversation.
    QStringList styleSample;
    // The user's own messages in the chosen output language, for telling the language.
    QStringList languageExamples;
    std::optional<WritingMode> writingMode;
    // Word for word whatever the writing mode (the core's re-transcription).
    bool forceVerbatim = false;
    SessionPurpose purpose = SessionPurpose::dictation;

    bool operator==(const DictationContext&) const = default;

    // The context for transcribing a recorded session again (recovery, retry): target and AI
    // route from the record, its writing mode when known; everything else default.
    static DictationContext forRecordedSession(const SessionMeta& meta);
};

} // namespace lumavert
