#pragma once

#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace lumavert {

// The clipboard's content as it was, to be put back after a paste.
struct PasteboardSnapshot
{
    // One map per item: every type of the item that had data.
    std::vector<std::map<QString, QByteArray>> items;
    bool operator==(const PasteboardSnapshot&) const = default;

    // Leaves out every item that has data for `skippingItemsWith`.
    static PasteboardSnapshot take(
        Pasteboard& pasteboard, const std::optional<QString>& skippingItemsWith);
    // Replaces the content with the snapshot's items; an empty snapshot leaves it empty.
    static void restore(Pasteboard& pasteboard, const PasteboardSnapshot& snapshot);
};

} // namespace lumavert
