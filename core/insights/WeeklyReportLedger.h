#pragma once

#include <QString>

#include <optional>

namespace lumavert {

class UserDefaults;

// Which weekly report the user opened and which was announced in the pill.
namespace WeeklyReportLedger {

inline const QString openedKey = QStringLiteral("weeklyReportOpened");
inline const QString announcedKey = QStringLiteral("weeklyReportAnnounced");

std::optional<QString> opened(UserDefaults& defaults);
std::optional<QString> announced(UserDefaults& defaults);
void markOpened(UserDefaults& defaults, const QString& key);
void markAnnounced(UserDefaults& defaults, const QString& key);
void reset(UserDefaults& defaults);

} // namespace WeeklyReportLedger
} // namespace lumavert
