#pragma once

#include <QString>

#include <optional>

namespace lumavert::AxRoles {

// The reading rules match elements by the role names they were written for ("AXStaticText",
// "AXList", "AXWebArea"…); these give those names for AT-SPI's role names.

inline const QString secureTextField = QStringLiteral("AXSecureTextField");
inline const QString webArea = QStringLiteral("AXWebArea");
inline const QString window = QStringLiteral("AXWindow");

// "AXUnknown" for a role no rule names.
QString role(const QString& atspiRole);
// "AXSecureTextField" for a password field, "AXTabButton" for a tab; nothing for the rest.
std::optional<QString> subrole(const QString& atspiRole);
// A password field, which is never read.
bool isSecure(const std::optional<QString>& atspiRole);

} // namespace lumavert::AxRoles
