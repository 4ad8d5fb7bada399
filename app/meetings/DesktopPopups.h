#pragma once

#include <QColor>
#include <QString>

class QQuickItem;

// The desktop's own pop-ups that the notepad's tabs open: tool tips and menus are windows of
// their own, so that they reach past the edge of a small panel. Nothing in a program without
// widgets.
namespace lumavert::DesktopPopups {

// The tool tip under `anchor`, and its end.
void showToolTip(QQuickItem* anchor, const QString& text);
void hideToolTip();

// Menus and tool tips drawn in the design system's colours, following light and dark.
struct Colors
{
    QColor surface;
    QColor ink;
    QColor faint;
    QColor selection;
};
void follow(const Colors& colors);

} // namespace lumavert::DesktopPopups
