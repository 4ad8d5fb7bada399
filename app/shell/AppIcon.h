#pragma once

#include <QIcon>
#include <QImage>

namespace lumavert {

// The application's own icon, for its windows and dialogs: the installed theme icon, else the
// one built in. A development build wears a "DEV" badge, so it is never taken for the release.
namespace AppIcon {

// The side of the drawn icon, in pixels.
inline constexpr int size = 512;

QImage image(int side = size);
// The icon with a dark rounded badge near its bottom edge that reads "DEV" in white, at its size.
QImage withDevBadge(const QImage& icon);
// The sizes the windows' icon is drawn in. Each window converts every size for its X icon
// property: a 512-px one costs a megabyte a window, and window lists draw 128 px at most.
// The largest is the size the icon is drawn in for them.
inline constexpr int windowIconSizes[] = { 16, 32, 48, 64, 128 };
// The windows' icon in those sizes, badged for a development build.
QIcon windowIcon(bool devBuild);
// Sets the application's window icon, badged for a development build.
void install(bool devBuild);

} // namespace AppIcon
} // namespace lumavert
