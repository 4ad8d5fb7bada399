#include "app/meetings/DesktopToolTip.h"

#include <QApplication>
#include <QQuickItem>
#include <QToolTip>

namespace lumavert::DesktopToolTip {

namespace {

bool widgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void show(QQuickItem* anchor, const QString& text)
{
    if (!anchor || !widgets() || text.isEmpty())
        return;
    const QPointF below = anchor->mapToGlobal(QPointF(0, anchor->height() + 4));
    QToolTip::showText(below.toPoint(), text);
}

void hide()
{
    if (widgets())
        QToolTip::hideText();
}

} // namespace lumavert::DesktopToolTip
