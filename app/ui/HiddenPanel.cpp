#include "app/ui/HiddenPanel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace lumavert {

void HiddenPanel::prepare(QQuickWindow& window)
{
    window.create();
    if (window.isVisible())
        return;
    // Other renderers grab an unexposed window through a graphics device of its own, which
    // costs more than it saves.
    const QSGRendererInterface* renderer = window.rendererInterface();
    if (!renderer || renderer->graphicsApi() != QSGRendererInterface::Software)
        return;
    (void)window.grabWindow();
}

void HiddenPanel::layOut(QQuickItem& root)
{
    QList<QQuickItem*> items;
    QList<QQuickItem*> pending { &root };
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeLast();
        items.append(item);
        pending.append(item->childItems());
    }
    // Every item comes after its parent: backwards, a row's children are laid out before it.
    // Only positioners: a text's polish empties its font caches.
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        if ((*it)->inherits("QQuickBasePositioner"))
            (*it)->ensurePolished();
    }
}

} // namespace lumavert
