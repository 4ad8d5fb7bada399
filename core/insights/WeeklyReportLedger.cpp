#include "core/insights/WeeklyReportLedger.h"

#include "platform/UserDefaults.h"

namespace lumavert::WeeklyReportLedger {

std::optional<QString> announcedKey(UserDefaults& defaults)
{
    const auto stored = defaults.object(defaultsKey);
    if (!stored || !stored->canConvert<QString>())
        return std::nullopt;
    return stored->toString();
}

void markAnnounced(UserDefaults& defaults, const QString& key)
{
    defaults.set(defaultsKey, key);
}

} // namespace lumavert::WeeklyReportLedger
