#pragma once

#include <QIcon>
#include <QImage>

namespace lumavert {

// The application's own icon, for its windows and dialogs: the installed theme icon, else the
// one built in. A development build wears a "DEV" badge, so it is never taken for the release.
namespace AppIcon {

// The side of the drawn icon, in pixels.
inline constexpr int size = 512;

QImage image();
// The icon with a dark rounded badge near its bottom edge that reads "DEV" in white.
QImage withDevBadge(const QImage& icon);
// Sets the application's window icon, badged for a development build.
void install(bool devBuild);

} // namespace AppIcon
} // namespace lumavert
