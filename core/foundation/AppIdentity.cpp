#include "core/foundation/AppIdentity.h"

#include <QStandardPaths>

#ifndef LUMAVERT_BUNDLE_ID
#define LUMAVERT_BUNDLE_ID "ai.lumavert.mac"
#endif

namespace lumavert::AppIdentity {

std::optional<QString> bundleIdentifier()
{
    const QString identifier = QStringLiteral(LUMAVERT_BUNDLE_ID);
    if (identifier.isEmpty())
        return std::nullopt;
    return identifier;
}

bool isDevBundleIdentifier(const std::optional<QString>& identifier)
{
    return identifier && identifier->endsWith(QLatin1String(".dev"));
}

bool isDevBuild()
{
    // A function-local static is initialised once even under concurrent first use.
    static const bool dev = isDevBundleIdentifier(bundleIdentifier());
    return dev;
}

QString dataRoot(bool devBuild)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base + (devBuild ? QStringLiteral("/Lumavert Dev") : QStringLiteral("/Lumavert"));
}

QString dataRoot()
{
    return dataRoot(isDevBuild());
}

} // namespace lumavert::AppIdentity
