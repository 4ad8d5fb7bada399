#pragma once

#include "base/TranscriptionError.h"

#include <QString>

namespace lumavert {

// Why a writing run gave no text; `message()` is the sentence the user sees.
class WritingToolsError
{
public:
    enum class Case {
        other,
        noKey,
        rejectedKey,
        offline,
        quota,
        tooLong,
        cutOff,
        declined,
        empty,
        unavailable,
    };

    explicit WritingToolsError(Case kind)
        : m_case(kind)
    {
    }
    static WritingToolsError other(const QString& text)
    {
        WritingToolsError error(Case::other);
        error.m_text = text;
        return error;
    }

    // How a failure of the Gemini client reads to the user of the writing tools.
    static WritingToolsError from(const TranscriptionError& error);

    Case kind() const { return m_case; }
    QString message() const;
    // The way out is the key settings.
    bool isKeyProblem() const { return m_case == Case::noKey || m_case == Case::rejectedKey; }

    bool operator==(const WritingToolsError&) const = default;

private:
    Case m_case;
    QString m_text;
};

} // namespace lumavert
