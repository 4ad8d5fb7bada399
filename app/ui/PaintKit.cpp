#include "app/ui/PaintKit.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumavert::PaintKit {
namespace {

// One box pass along each row of a packed image of `channels` floats a pixel.
void rowPass(const float* in, float* out, int width, int height, int channels, int radius)
{
    const float scale = 1.0f / float(2 * radius + 1);
    const size_t line = size_t(width) * channels;
    for (int y = 0; y < height; ++y) {
        const float* from = in + size_t(y) * line;
        float* to = out + size_t(y) * line;
        for (int c = 0; c < channels; ++c) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += from[std::clamp(k, 0, width - 1) * channels + c];
            for (int i = 0; i < width; ++i) {
                to[i * channels + c] = sum * scale;
                const int add = std::min(i + radius + 1, width - 1);
                const int drop = std::max(i - radius, 0);
                sum += from[add * channels + c] - from[drop * channels + c];
            }
        }
    }
}

// The same pass down the columns, a row at a time: each column's running sum takes the same
// steps as walking the column would, while memory is read in order.
void columnPass(const float* in, float* out, int width, int height, int channels, int radius)
{
    const float scale = 1.0f / float(2 * radius + 1);
    const size_t line = size_t(width) * channels;
    std::vector<float> sums(line, 0.0f);
    for (int k = -radius; k <= radius; ++k) {
        const float* row = in + size_t(std::clamp(k, 0, height - 1)) * line;
        for (size_t x = 0; x < line; ++x)
            sums[x] += row[x];
    }
    for (int y = 0; y < height; ++y) {
        const float* add = in + size_t(std::min(y + radius + 1, height - 1)) * line;
        const float* drop = in + size_t(std::max(y - radius, 0)) * line;
        float* to = out + size_t(y) * line;
        for (size_t x = 0; x < line; ++x) {
            to[x] = sums[x] * scale;
            sums[x] += add[x] - drop[x];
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

namespace {

int boxOf(double radius)
{
    // Three box passes of this size approximate a Gaussian whose sigma is half the radius.
    const double sigma = radius / 2;
    return std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
}

} // namespace

int blurReach(double radius)
{
    return radius <= 0 ? 0 : 3 * boxOf(radius);
}

void blur(QImage& image, double radius)
{
    if (radius <= 0 || image.isNull())
        return;
    // A shape's coverage alone needs one channel of the four.
    const int channels = image.format() == QImage::Format_Alpha8 ? 1 : 4;
    if (channels == 4)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    const size_t line = size_t(w) * channels;
    const int box = boxOf(radius);
    std::vector<float> a(line * h), b(a.size());
    for (int y = 0; y < h; ++y) {
        const uchar* row = image.constScanLine(y);
        for (size_t x = 0; x < line; ++x)
            a[size_t(y) * line + x] = row[x];
    }
    for (int pass = 0; pass < 3; ++pass) {
        rowPass(a.data(), b.data(), w, h, channels, box);
        columnPass(b.data(), a.data(), w, h, channels, box);
    }
    for (int y = 0; y < h; ++y) {
        uchar* row = image.scanLine(y);
        for (size_t x = 0; x < line; ++x)
            row[x] = uchar(std::clamp(std::lround(a[size_t(y) * line + x]), 0L, 255L));
    }
}

double referenceSeconds()
{
    static const qint64 reference
        = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return double(QDateTime::currentMSecsSinceEpoch() - reference) / 1000.0;
}

} // namespace lumavert::PaintKit
