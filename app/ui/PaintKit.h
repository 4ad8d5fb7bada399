#pragma once

#include <QColor>
#include <QConicalGradient>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>

namespace lumavert::PaintKit {

// A rounded rectangle; a radius below zero, or past half the short side, makes a capsule.
QPainterPath roundedShape(const QRectF& rect, double radius);
// The outline of an inner stroke: the shape inset by half the line, its radius reduced to match.
QPainterPath innerStrokeShape(const QRectF& rect, double radius, double lineWidth);
// Closed angular gradient through `colors` and the first again, starting at `startDegrees`
// measured clockwise on screen from three o'clock.
QConicalGradient closedConic(
    const QPointF& center, double startDegrees, const QList<QColor>& colors);
// Gaussian-like blur (three box passes) of a premultiplied image, in place. An Alpha8 image (a
// shape's coverage, which draws as black) stays one and costs a quarter of the work.
void blur(QImage& image, double radius);
// How many pixels from a pixel blur() reaches: beyond them it changes nothing.
int blurReach(double radius);
// Seconds since 1 January 2001 UTC, the reference date every timeline counts from.
double referenceSeconds();

} // namespace lumavert::PaintKit
