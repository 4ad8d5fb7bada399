#include "app/ui/PaintKit.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumavert::PaintKit {
namespace {

void boxPass(std::vector<float>& in, std::vector<float>& out, int length, int stride, int count,
    int step, int radius)
{
    const float scale = 1.0f / float(2 * radius + 1);
    for (int line = 0; line < count; ++line) {
        const int base = line * stride;
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += in[base + std::clamp(k, 0, length - 1) * step + c];
            for (int i = 0; i < length; ++i) {
                out[base + i * step + c] = sum * scale;
                const int add = std::min(i + radius + 1, length - 1);
                const int drop = std::max(i - radius, 0);
                sum += in[base + add * step + c] - in[base + drop * step + c];
            }
        }
    }
}

} // namespace

QPainterPath roundedShape(const QRectF& rect, double radius)
{
    const double half = std::min(rect.width(), rect.height()) / 2;
    const double r = radius < 0 ? half : std::min(radius, half);
    QPainterPath path;
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath innerStrokeShape(const QRectF& rect, double radius, double lineWidth)
{
    const double half = std::min(rect.width(), rect.height()) / 2;
    const double r = radius < 0 ? half : std::min(radius, half);
    const double inset = lineWidth / 2;
    return roundedShape(rect.adjusted(inset, inset, -inset, -inset), std::max(0.0, r - inset));
}

QConicalGradient closedConic(
    const QPointF& center, double startDegrees, const QList<QColor>& colors)
{
    // Qt turns counter-clockwise: start at the mirrored angle and lay the stops out backwards.
    QConicalGradient gradient(center, -startDegrees);
    const int n = int(colors.size());
    if (n == 0)
        return gradient;
    for (int i = 0; i <= n; ++i)
        gradient.setColorAt(1.0 - double(i) / n, colors[i % n]);
    return gradient;
}

void blur(QImage& image, double radius)
{
    if (radius <= 0 || image.isNull())
        return;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    // Three box passes of this size approximate a Gaussian whose sigma is half the radius.
    const double sigma = radius / 2;
    const int box = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    std::vector<float> a(size_t(w) * h * 4), b(a.size());
    for (int y = 0; y < h; ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < w * 4; ++x)
            a[size_t(y) * w * 4 + x] = row[x];
    }
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(a, b, w, w * 4, h, 4, box);
        boxPass(b, a, h, 4, w, w * 4, box);
    }
    for (int y = 0; y < h; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < w * 4; ++x)
            row[x] = uchar(std::clamp(std::lround(a[size_t(y) * w * 4 + x]), 0L, 255L));
    }
}

double referenceSeconds()
{
    static const qint64 reference
        = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return double(QDateTime::currentMSecsSinceEpoch() - reference) / 1000.0;
}

} // namespace lumavert::PaintKit
