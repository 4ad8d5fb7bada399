#pragma once

#include <QString>

namespace lumavert {

// What a spoken command over an existing text came to.
struct VoiceCommandResult
{
    enum class Case {
        // `text` replaces the existing text.
        edited,
        // `text` is a sentence for the user.
        failed,
        // The words are no edit command: treat them as dictation.
        dictation,
    };
    Case kind = Case::dictation;
    QString text;

    static VoiceCommandResult edited(QString text) { return { Case::edited, std::move(text) }; }
    static VoiceCommandResult failed(QString sentence)
    {
        return { Case::failed, std::move(sentence) };
    }
    static VoiceCommandResult dictation() { return {}; }

    bool operator==(const VoiceCommandResult&) const = default;
};

} // namespace lumavert
