#include "core/insights/WeeklyReportLedger.h"

#include "platform/UserDefaults.h"

namespace lumavert::WeeklyReportLedger {

std::optional<QString> opened(UserDefaults& defaults)
{
    return defaults.string(openedKey);
}

std::optional<QString> announced(UserDefaults& defaults)
{
    return defaults.string(announcedKey);
}

void markOpened(UserDefaults& defaults, const QString& key)
{
    defaults.set(openedKey, key);
}

void markAnnounced(UserDefaults& defaults, const QString& key)
{
    defaults.set(announcedKey, key);
}

void reset(UserDefaults& defaults)
{
    defaults.remove(openedKey);
    defaults.remove(announcedKey);
}

} // namespace lumavert::WeeklyReportLedger
