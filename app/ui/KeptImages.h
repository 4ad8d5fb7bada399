#pragma once

#include <QImage>
#include <QRectF>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace lumavert {

// The costly pictures of one painted item (blurred shadows, glows), kept for the last few sets of
// inputs it painted with: a panel shown again at a size it had draws them without making them
// again. The key holds every input the picture depends on, its size first.
class KeptImages
{
public:
    using Key = std::vector<double>;

    explicit KeptImages(int capacity = 3);

    // The picture for `key`; `make` runs only when none is kept for it. The least recently used
    // goes once more than `capacity` are kept.
    const QImage& image(const Key& key, const std::function<QImage()>& make);
    // The rows of a rounded rectangle (radius at least 0) blurred by `reach` pixels that are all
    // alike: away from its corners, and from the canvas's edges, which a blur repeats.
    static std::pair<int, int> straightRows(
        const QRectF& shape, double radius, int reach, int canvasHeight);
    // A picture of `canvas`'s size whose rows from `top` to before `bottom` are all alike (a
    // shape blurred along its straight sides), made by `make` at the least canvas height that
    // still holds one such row, and that row repeated: every height of it costs one make.
    // `key` leaves the height out; `make` is handed the height to make.
    QImage stretched(const Key& key, QSize canvas, int top, int bottom,
        const std::function<QImage(int height)>& make);
    // How many pictures `make` has made so far.
    int made() const { return m_made; }

private:
    struct Entry
    {
        Key key;
        QImage image;
    };
    // Most recently used first.
    std::deque<Entry> m_entries;
    int m_capacity;
    int m_made = 0;
};

} // namespace lumavert
