#pragma once

#include <QString>

#include <array>
#include <optional>

namespace lumavert {

// The sections of the main window, in sidebar order.
enum class AppDestination {
    dictation,
    drafts,
    meetings,
    transcribe,
    writingTools,
    style,
    dictionary,
    snippets
};

inline constexpr std::array<AppDestination, 8> kAllAppDestinations { AppDestination::dictation,
    AppDestination::drafts, AppDestination::meetings, AppDestination::transcribe,
    AppDestination::writingTools, AppDestination::style, AppDestination::dictionary,
    AppDestination::snippets };

QString rawValue(AppDestination destination);
// Exact, case-sensitive.
std::optional<AppDestination> appDestinationFromRaw(const QString& raw);

namespace AppDestinations {

// A free-form route word (URL command, anchor) to its section, or none.
std::optional<AppDestination> parse(const QString& word);
// "1" for the first section up to "8" for the last.
QString shortcutDigit(AppDestination destination);
// The sections under the "Make it yours" header.
bool isPersonal(AppDestination destination);

} // namespace AppDestinations

// Lower-cased in full, then trimmed of spaces and tabs only.
QString normalizedRouteWord(const QString& word);

} // namespace lumavert
