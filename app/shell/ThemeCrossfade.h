#pragma once

#include <QDateTime>

#include <functional>

class QImage;
class QQuickWindow;

namespace lumavert {

class LumavertThemeStore;

// Hides the hard flash of a theme change: every ordinary window shown is photographed, the
// picture laid over it, the theme applied underneath, and the pictures faded out.
namespace ThemeCrossfade {

// Every palette and appearance change of the store runs under the crossfade from now on.
void install(LumavertThemeStore& store);
// Runs `apply` under the crossfade; returns once it has applied, the fade ends later.
void run(const std::function<void()>& apply, bool reduceMotion);
// The window's content as now shown; null for a window with nothing to show.
QImage snapshot(QQuickWindow& window);
// When the latest crossfade started; views rebuilt by it restore their state within 1.5 s.
QDateTime lastRunAt();
// Fade length in milliseconds.
int fadeDuration(bool reduceMotion);
// Ordinary windows only: panels, pop-ups and tool windows keep their look.
bool takesPart(const QQuickWindow& window);

} // namespace ThemeCrossfade
} // namespace lumavert
