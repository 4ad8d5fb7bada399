#pragma once

#include <QString>

namespace lumavert {

// What an insertion achieved.
enum class InsertionOutcome {
    // Set through accessibility, or delivered by a posted paste keystroke.
    inserted,
    // The target lost the focus first; the text was left on the clipboard.
    frontmostChanged,
    fellBackToClipboard,
    // Secure input or a password field: nothing typed, the text stays only in the history.
    blockedSecureField,
};

QString caseName(InsertionOutcome outcome);

} // namespace lumavert
