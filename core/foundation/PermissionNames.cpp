#include "core/foundation/PermissionNames.h"

namespace lumavert::PermissionNames {
namespace {

constexpr int kRenamedFrom = 27;

bool renamed(std::optional<int> majorVersion)
{
    return majorVersion && *majorVersion >= kRenamedFrom;
}

} // namespace

QString accessibilityPane(std::optional<int> majorVersion)
{
    return renamed(majorVersion) ? QStringLiteral("Device Control and Data Access")
                                 : QStringLiteral("Accessibility");
}

QString accessibilityShort(std::optional<int> majorVersion)
{
    return renamed(majorVersion) ? QStringLiteral("Device Control")
                                 : QStringLiteral("Accessibility");
}

// Linux desktops name the setting "Accessibility" whatever their version.
QString accessibilityPane()
{
    return accessibilityPane(std::nullopt);
}

QString accessibilityShort()
{
    return accessibilityShort(std::nullopt);
}

} // namespace lumavert::PermissionNames
