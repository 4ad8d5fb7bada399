#include "app/writing/lens/LensRegion.h"

#include "core/writing/TextLensLayout.h"

#include <cmath>

namespace lumavert::LensRegion {

std::optional<QRectF> dragBox(std::optional<QPointF> start, QPointF current)
{
    if (!start)
        return std::nullopt;
    const QRectF box(QPointF(std::min(start->x(), current.x()), std::min(start->y(), current.y())),
        QSizeF(std::abs(current.x() - start->x()), std::abs(current.y() - start->y())));
    if (box.width() < minimumSide || box.height() < minimumSide)
        return std::nullopt;
    return box;
}

std::optional<qsizetype> screenFor(const QRectF& box, const QList<QRect>& screens)
{
    const QRectF normal = box.normalized();
    const auto touches
        = [&normal](const QRect& screen) { return QRectF(screen).intersects(normal); };
    for (qsizetype i = 0; i < screens.size(); ++i)
        if (touches(screens[i]) && QRectF(screens[i]).contains(normal.center()))
            return i;
    for (qsizetype i = 0; i < screens.size(); ++i)
        if (touches(screens[i]))
            return i;
    return std::nullopt;
}

std::optional<QRect> clippedBox(const QRectF& box, const QRect& screen)
{
    // Qt's QRect counts its last pixel inside; the layout's clip wants the edges themselves.
    const auto clipped = TextLensLayout::clampedSelection(box, QRectF(screen));
    if (!clipped)
        return std::nullopt;
    return clipped->toRect();
}

double captureScale(double devicePixelRatio)
{
    return std::max(devicePixelRatio, minimumScale);
}

double recognitionScale(const QSizeF& box, double devicePixelRatio)
{
    const double scale = captureScale(devicePixelRatio);
    const double points = box.width() * box.height();
    if (points <= 0 || points * scale * scale <= double(maximumPixels))
        return scale;
    // Each side is truncated when pictured, so the bound holds at this scale.
    return std::sqrt(double(maximumPixels) / points);
}

QSize storedSize(const QSize& size)
{
    const int longest = std::max(size.width(), size.height());
    if (longest <= longestStoredSide)
        return size;
    return { int(qint64(size.width()) * longestStoredSide / longest),
        int(qint64(size.height()) * longestStoredSide / longest) };
}

QRectF hintCapsule(double width, const QSizeF& textSize)
{
    return { width * 0.5 - textSize.width() * 0.5 - 18, 120 - (textSize.height() + 16),
        textSize.width() + 36, textSize.height() + 16 };
}

QList<QRectF> normalisedBoxes(const QList<TextRecognizer::Line>& lines, const QSize& picture)
{
    QList<QRectF> boxes;
    const double w = std::max(1, picture.width());
    const double h = std::max(1, picture.height());
    for (const TextRecognizer::Line& line : lines) {
        const QRectF box(line.box);
        boxes.append(QRectF(box.x() / w, box.y() / h, (box.width()) / w, box.height() / h));
    }
    return boxes;
}

bool prefersArabicScript(const QStringList& languages)
{
    for (const QString& language : languages)
        if (language.startsWith(u"fa") || language.startsWith(u"ar") || language.startsWith(u"ur"))
            return true;
    return false;
}

} // namespace lumavert::LensRegion
