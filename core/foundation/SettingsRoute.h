#pragma once

#include <QString>

#include <array>
#include <optional>

namespace lumavert {

// The tabs of the settings window.
enum class SettingsTab { general, dictation, meetings, shortcuts, account, privacy, advanced };

inline constexpr std::array<SettingsTab, 7> kAllSettingsTabs { SettingsTab::general,
    SettingsTab::dictation, SettingsTab::meetings, SettingsTab::shortcuts, SettingsTab::account,
    SettingsTab::privacy, SettingsTab::advanced };

QString rawValue(SettingsTab tab);
// Exact, case-sensitive.
std::optional<SettingsTab> settingsTabFromRaw(const QString& raw);

namespace SettingsRoute {

// An anchor word to the tab it opens; absent or unknown words open `general`.
SettingsTab parse(const std::optional<QString>& anchor);

} // namespace SettingsRoute

namespace MeetingSettingsSummary {

// One line summing up the meeting-notes settings; `notesLanguage` is the display name of the
// chosen language, absent when notes follow the meeting's language.
QString line(bool offersNotes, const std::optional<QString>& notesLanguage, bool liveTranscript,
    bool calendarNames);

} // namespace MeetingSettingsSummary
} // namespace lumavert
