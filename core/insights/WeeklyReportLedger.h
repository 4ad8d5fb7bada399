#pragma once

#include <QString>

#include <optional>

namespace lumavert {

class UserDefaults;

// The key of the last weekly report announced in the pill.
namespace WeeklyReportLedger {

inline const QString defaultsKey = QStringLiteral("weeklyReportAnnounced");

std::optional<QString> announcedKey(UserDefaults& defaults);
void markAnnounced(UserDefaults& defaults, const QString& key);

} // namespace WeeklyReportLedger
} // namespace lumavert
