#pragma once

#include <QString>

namespace lumavert::SuggestionPill {

// The clock of a running call or recording: "m:ss" under an hour, "h:mm:ss" from an hour on,
// whole seconds, the fraction dropped; a negative time reads 0:00.
QString clockText(double seconds);

// The accessibility label of the call offer for the call application `app`.
QString accessibilityLabel(const QString& app);

} // namespace lumavert::SuggestionPill
