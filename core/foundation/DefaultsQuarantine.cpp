#include "core/foundation/DefaultsQuarantine.h"

#include "platform/Clock.h"

namespace lumavert::DefaultsQuarantine {

QString keepAside(UserDefaults& defaults, const QString& key, const QVariant& raw)
{
    const QString aside = key + QStringLiteral(".corrupt-")
        + QString::number(Clock::system().now().toSecsSinceEpoch());
    if (defaults.contains(aside))
        return {};
    defaults.set(aside, raw);
    return aside;
}

} // namespace lumavert::DefaultsQuarantine
