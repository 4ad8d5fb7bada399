#pragma once

#include <QString>

#include <optional>

namespace lumavert::PermissionNames {

// The name under which the system's settings list the accessibility permission, as quoted in
// instructions to the user. Names follow the operating system's major version when it is one
// that renamed the pane; a desktop without such a version uses the long-standing name.
QString accessibilityPane();
QString accessibilityShort();
QString accessibilityPane(std::optional<int> majorVersion);
QString accessibilityShort(std::optional<int> majorVersion);

} // namespace lumavert::PermissionNames
