#pragma once

#include <QString>

class QQuickItem;

namespace lumavert::DesktopToolTip {

// The desktop's own tool tip under `anchor`: a window of its own, so that it reaches past the
// edge of a small panel. Nothing in a program without widgets.
void show(QQuickItem* anchor, const QString& text);
void hide();

} // namespace lumavert::DesktopToolTip
