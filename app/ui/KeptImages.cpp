#include "app/ui/KeptImages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumavert {

KeptImages::KeptImages(int capacity)
    : m_capacity(std::max(1, capacity))
{
}

const QImage& KeptImages::image(const Key& key, const std::function<QImage()>& make)
{
    const auto kept = std::find_if(m_entries.begin(), m_entries.end(),
        [&key](const Entry& entry) { return entry.key == key; });
    if (kept != m_entries.end()) {
        if (kept != m_entries.begin()) {
            Entry entry = std::move(*kept);
            m_entries.erase(kept);
            m_entries.push_front(std::move(entry));
        }
        return m_entries.front().image;
    }
    m_entries.push_front({ key, make() });
    ++m_made;
    while (int(m_entries.size()) > m_capacity)
        m_entries.pop_back();
    return m_entries.front().image;
}

std::pair<int, int> KeptImages::straightRows(
    const QRectF& shape, double radius, int reach, int canvasHeight)
{
    // A capsule's ends grow with its height: none of its rows stay alike.
    if (radius < 0)
        return { 0, 0 };
    const double corner = std::min(radius, std::min(shape.width(), shape.height()) / 2);
    // A row more each side for antialiasing.
    const int top = std::max(int(std::ceil(shape.top() + corner)) + reach + 2, reach + 1);
    const int bottom
        = std::min(int(std::floor(shape.bottom() - corner)) - reach - 2, canvasHeight - reach - 1);
    return { top, std::max(top, bottom) };
}

QImage KeptImages::stretched(const Key& key, QSize canvas, int top, int bottom,
    const std::function<QImage(int height)>& make)
{
    const int height = canvas.height();
    top = std::max(top, 0);
    const int alike = std::min(bottom, height) - top;
    Key sized = key;
    if (alike < 2) {
        sized.push_back(height);
        return image(sized, [&] { return make(height); });
    }
    const int shrink = alike - 1;
    sized.push_back(height - shrink);
    const QImage& least = image(sized, [&] { return make(height - shrink); });
    if (least.height() != height - shrink || least.width() != canvas.width())
        return least;
    QImage out(canvas, least.format());
    const auto copyRow = [&](int to, int from) {
        std::memcpy(out.scanLine(to), least.constScanLine(from),
            size_t(std::min(out.bytesPerLine(), least.bytesPerLine())));
    };
    for (int y = 0; y < top; ++y)
        copyRow(y, y);
    for (int y = top; y < top + alike; ++y)
        copyRow(y, top);
    for (int y = top + alike; y < height; ++y)
        copyRow(y, y - shrink);
    return out;
}

} // namespace lumavert
