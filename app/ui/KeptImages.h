#pragma once

#include <QImage>

#include <deque>
#include <functional>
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
