#pragma once

#include <QColor>
#include <QQuickImageProvider>

namespace lumavert {

// Draws the icon of a symbol name, tinted: "image://lumavert-icon/<symbol>/<rrggbb or aarrggbb>".
// The symbols are the names the views use; icons.txt maps them to the icon set's files.
class IconProvider : public QQuickImageProvider
{
public:
    static constexpr const char* scheme = "lumavert-icon";

    IconProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    static bool has(const QString& symbol);
    // An unknown symbol gives a transparent image (and one warning).
    static QImage render(const QString& symbol, const QSize& size, const QColor& color);
};

} // namespace lumavert
