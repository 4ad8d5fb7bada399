#include "app/ui/KeptImages.h"

#include <algorithm>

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

} // namespace lumavert
