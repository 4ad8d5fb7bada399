#include "app/meetings/DesktopPopups.h"

#include <QApplication>
#include <QPalette>
#include <QQuickItem>
#include <QToolTip>

namespace lumavert::DesktopPopups {

namespace {

bool widgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void showToolTip(QQuickItem* anchor, const QString& text)
{
    if (!anchor || !widgets() || text.isEmpty())
        return;
    const QPointF below = anchor->mapToGlobal(QPointF(0, anchor->height() + 4));
    QToolTip::showText(below.toPoint(), text);
}

void hideToolTip()
{
    if (widgets())
        QToolTip::hideText();
}

void follow(const Colors& colors)
{
    if (!widgets())
        return;
    QPalette palette = QApplication::palette();
    for (const auto group : { QPalette::Active, QPalette::Inactive }) {
        palette.setColor(group, QPalette::Window, colors.surface);
        palette.setColor(group, QPalette::Base, colors.surface);
        palette.setColor(group, QPalette::ToolTipBase, colors.surface);
        palette.setColor(group, QPalette::WindowText, colors.ink);
        palette.setColor(group, QPalette::Text, colors.ink);
        palette.setColor(group, QPalette::ButtonText, colors.ink);
        palette.setColor(group, QPalette::ToolTipText, colors.ink);
        palette.setColor(group, QPalette::Highlight, colors.selection);
        palette.setColor(group, QPalette::HighlightedText, colors.ink);
    }
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, colors.faint);
    palette.setColor(QPalette::Disabled, QPalette::Window, colors.surface);
    palette.setColor(QPalette::Disabled, QPalette::Base, colors.surface);
    // No etched shadow under greyed-out entries.
    palette.setColor(QPalette::Disabled, QPalette::Light, colors.surface);
    // Only the pop-ups: the application's own windows are QML and keep their look.
    QApplication::setPalette(palette, "QMenu");
    QToolTip::setPalette(palette);
}

} // namespace lumavert::DesktopPopups
