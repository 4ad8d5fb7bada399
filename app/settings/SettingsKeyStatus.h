#pragma once

#include <QString>

namespace lumavert {

// Where the Gemini key stands, as the settings' status line tells it.
enum class SettingsKeyStatus {
    missing,
    stored,
    validating,
    valid,
    invalid,
    storedRejected,
    saveFailed,
    savedOffline,
    unreachable,
};

namespace SettingsKeyStatuses {

QString rawValue(SettingsKeyStatus status);
// The status line's sentence. `model` follows "Connected · " for a valid key; an invalid key's
// sentence depends on whether an older key is still stored.
QString sentence(SettingsKeyStatus status, bool hasStoredKey, const QString& model);
// The symbol beside it; empty for `validating`, which shows a progress indicator instead.
QString icon(SettingsKeyStatus status);
// "ink2", "success", "danger" or "warning": the design system's colour for the icon.
QString iconTone(SettingsKeyStatus status);
// "ink", "ink2" or "danger": the colour of the sentence.
QString sentenceTone(SettingsKeyStatus status);

} // namespace SettingsKeyStatuses
} // namespace lumavert
