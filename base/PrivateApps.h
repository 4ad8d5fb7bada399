#pragma once

#include <QSet>
#include <QString>

namespace lumavert::ContextHints {

// Applications whose windows are never read or captured: password managers, keyrings, wallets
// and system settings. Ask isPrivateApp rather than these lists: it also matches other spellings.

// The identifiers as first listed, with the desktop-file ids of the same applications here.
const QSet<QString>& privateApps();
// Desktop-file ids (and WM_CLASS names) of this platform's private applications, lower-cased.
const QSet<QString>& linuxPrivateApps();

// Whether nothing may be read from the application's windows: one of privateApps exactly, or
// either list ignoring case; a trailing ".desktop" is ignored. Every reader of screen text asks
// this before it reads.
bool isPrivateApp(const QString& appID);
// A private or incognito browser window, judged from its title.
bool isPrivateWindow(const QString& title);

} // namespace lumavert::ContextHints
