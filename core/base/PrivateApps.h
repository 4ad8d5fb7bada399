#pragma once

#include <QSet>
#include <QString>

namespace lumavert::ContextHints {

// Applications whose screen is never read or captured: password managers, the keyring and
// passwords applications, system settings, wallets. Exact, case-sensitive identifiers.
const QSet<QString>& privateApps();
// A private or incognito browser window, judged from its title.
bool isPrivateWindow(const QString& title);

} // namespace lumavert::ContextHints
