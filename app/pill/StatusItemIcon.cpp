#include "app/pill/StatusItemIcon.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace lumavert::StatusItemIcon {

Look still(bool paused, bool attention)
{
    return { stillBars, paused ? 0.5 : 1.0, attention && !paused, true };
}

Look listening(float level, qint64 frame)
{
    const double l = level >= 1 ? 1.0 : std::max(double(level), 0.08);
    Look look;
    for (std::size_t i = 0; i < stillBars.size(); ++i) {
        const double sway = 0.2 * std::sin(1.4 * double(i) + 0.9 * double(frame)) + 0.8;
        look.bars.push_back(std::max(stillBars[i] * l * sway * 1.3, 0.12));
    }
    return look;
}

Look processing(qint64 frame)
{
    Look look;
    for (int k = 0; k < 5; ++k)
        look.bars.push_back(std::max(std::sin(0.8 * double(frame - k)), 0.0) * 0.55 + 0.25);
    return look;
}

double barHeight(double value)
{
    return value >= 1 ? 7.0 : std::max(value * 7.0, 1.6);
}

namespace {

void drawDot(QPainter& painter, const Look& look, const QColor& ink)
{
    if (!look.dot)
        return;
    // A ring cut out of the mark around the dot.
    painter.setPen(Qt::NoPen);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.drawEllipse(QRectF(11.5, 10.5, 7, 7));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBrush(ink);
    painter.drawEllipse(QRectF(12.75, 11.75, 4.5, 4.5));
}

// The template's alpha in the ink colour.
QImage tinted(const QImage& mark, const QColor& ink)
{
    QImage out = mark.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), ink);
    return out;
}

} // namespace

QImage draw(const Look& look, const QColor& ink, int scale, const std::optional<QImage>& brand)
{
    QImage image(18 * scale, 18 * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing is measured from the bottom left.
    painter.setTransform(QTransform(scale, 0, 0, -scale, 0, 18.0 * scale));

    if (look.still && brand && !brand->isNull()) {
        // 16 points wide, its proportions kept, centred in the box.
        const double height = brand->height() * 16.0 / std::max(1, brand->width());
        painter.save();
        painter.resetTransform();
        painter.setOpacity(look.opacity);
        painter.drawImage(QRectF(1 * scale, (18 - height) / 2 * scale, 16 * scale, height * scale),
            tinted(*brand, ink));
        painter.restore();
        drawDot(painter, look, ink);
        return image;
    }

    QColor outline = ink;
    outline.setAlphaF(float(ink.alphaF() * 0.45 * look.opacity));
    painter.setPen(QPen(outline, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.75, 3.75, 16.5, 10.5), 5.25, 5.25);

    QColor fill = ink;
    fill.setAlphaF(float(ink.alphaF() * look.opacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const double count = double(look.bars.size());
    double x = (18 - (count * 1.6 + std::max(0.0, count - 1) * 1.3)) / 2;
    for (double value : look.bars) {
        const double h = barHeight(value);
        painter.drawRoundedRect(QRectF(x, 9 - h / 2, 1.6, h), 0.8, 0.8);
        x += 2.9;
    }

    drawDot(painter, look, ink);
    return image;
}

} // namespace lumavert::StatusItemIcon
