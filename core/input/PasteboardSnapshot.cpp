#include "core/input/PasteboardSnapshot.h"

#include <algorithm>

namespace lumavert {

PasteboardSnapshot PasteboardSnapshot::take(
    Pasteboard& pasteboard, const std::optional<QString>& skippingItemsWith)
{
    PasteboardSnapshot snapshot;
    for (const Pasteboard::Item& item : pasteboard.items()) {
        if (skippingItemsWith) {
            const bool marked = std::any_of(item.begin(), item.end(),
                [&](const auto& entry) { return entry.first == *skippingItemsWith; });
            if (marked)
                continue;
        }
        std::map<QString, QByteArray> types;
        for (const auto& [type, data] : item) {
            if (!data.isNull())
                types[type] = data;
        }
        snapshot.items.push_back(std::move(types));
    }
    return snapshot;
}

void PasteboardSnapshot::restore(Pasteboard& pasteboard, const PasteboardSnapshot& snapshot)
{
    pasteboard.clearContents();
    if (snapshot.items.empty())
        return;
    std::vector<Pasteboard::Item> items;
    for (const auto& types : snapshot.items)
        items.emplace_back(types.begin(), types.end());
    pasteboard.writeItems(items);
}

} // namespace lumavert
