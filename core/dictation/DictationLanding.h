#pragma once

#include "core/dictation/DictationOutcome.h"
#include "core/dictation/TranscriptRoute.h"
#include "core/input/PasteKeys.h"

#include <QHash>
#include <QString>

#include <optional>
#include <variant>

namespace lumavert {

// What one dictation did, told once when it lands: its outcome and every fact the application
// needs to say so, offer an undo and learn from the text. A dictation that failed or was
// cancelled does not land.
struct DictationLanding
{
    DictationOutcome outcome = DictationOutcome::inserted;
    // What the transcript was for; none when it answered a request or never got that far.
    std::optional<TranscriptRoute> route;
    // The transcript answered a request, or the agent answered one itself: nothing was typed.
    bool answered = false;
    // The text handed to the target, and the session folder it came from.
    std::optional<QString> text;
    std::optional<QString> folder;
    // The kinds of finishing that shaped the text; none when it went in as transcribed.
    std::optional<QString> finish;
    // The words as spoken, when finishing or the agent changed them.
    std::optional<QString> spoken;
    std::optional<QString> translatedTo;
    // The keys that paste into the target, for the advice when the text is left on the
    // clipboard.
    PasteShortcut pasteKeys = PasteShortcut::standard;
    // A note for the user about how the text went in.
    std::optional<QString> note;
    // Why a voice edit could not be made.
    std::optional<QString> voiceEditMessage;
    // Why a silent dictation was silent.
    SilenceReason silenceReason = SilenceReason::noSpeech;
    // What the output-language decision did, field by field; empty when none was made.
    QHash<QString, QString> language;

    template<typename Route> bool routed() const
    {
        return route && std::holds_alternative<Route>(*route);
    }
    // A voice edit that could only be pasted over the selection.
    bool pastedEdit() const
    {
        const auto* edit = route ? std::get_if<VoiceEdit>(&*route) : nullptr;
        return edit && edit->pasted;
    }
    // The person an agent's message answers.
    std::optional<QString> repliedTo() const
    {
        const auto* reply = route ? std::get_if<AgentReply>(&*route) : nullptr;
        return reply ? reply->repliedTo : std::nullopt;
    }

    bool operator==(const DictationLanding&) const = default;
};

} // namespace lumavert
