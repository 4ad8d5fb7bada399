#pragma once

#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace lumavert {

// The clipboard's content as it was, to be put back after a paste.
struct PasteboardSnapshot
{
    // The type a password manager marks its copies with, and the data that says "secret".
    static inline const QString passwordManagerHint = QStringLiteral("x-kde-passwordManagerHint");
    // Types whose mere presence conceals a copy.
    static const QStringList& concealedTypes();

    // One map per item: every type of the item that had data.
    std::vector<std::map<QString, QByteArray>> items;
    // The clipboard held a password manager's copy: nothing of it was read and nothing is put
    // back, so that no copy of the secret outlives the one its owner will clear.
    bool concealed = false;
    bool operator==(const PasteboardSnapshot&) const = default;

    // Whether the clipboard holds a copy marked secret; only the marker's own data is read.
    static bool holdsSecret(Pasteboard& pasteboard);
    // Leaves out every item that has data for `skippingItemsWith`; a secret clipboard gives a
    // concealed snapshot without items.
    static PasteboardSnapshot take(
        Pasteboard& pasteboard, const std::optional<QString>& skippingItemsWith);
    // Replaces the content with the snapshot's items in one write; an empty snapshot leaves it
    // empty, a concealed one leaves the clipboard alone.
    static void restore(Pasteboard& pasteboard, const PasteboardSnapshot& snapshot);
};

} // namespace lumavert
