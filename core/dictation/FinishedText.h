#pragma once

#include <QString>

#include <optional>

namespace lumavert {

// A dictation's text once finishing has had its turn: finished for its target, or as spoken
// when finishing was not needed, missed its deadline or failed.
struct FinishedText
{
    QString text;
    // The kinds of finishing that shaped the text; none when it is as spoken.
    std::optional<QString> finish;
    // The words as spoken, when finishing changed them.
    std::optional<QString> spoken;
    // The language the text was translated into.
    std::optional<QString> translatedTo;
    // A note for the user about what finishing could not do.
    std::optional<QString> note;

    static FinishedText asSpoken(const QString& text)
    {
        FinishedText spoken;
        spoken.text = text;
        return spoken;
    }

    bool operator==(const FinishedText&) const = default;
};

} // namespace lumavert
