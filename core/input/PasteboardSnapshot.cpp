#include "core/input/PasteboardSnapshot.h"

#include <algorithm>

namespace lumavert {

const QStringList& PasteboardSnapshot::concealedTypes()
{
    static const QStringList types { QStringLiteral("org.nspasteboard.ConcealedType") };
    return types;
}

bool PasteboardSnapshot::holdsSecret(Pasteboard& pasteboard)
{
    for (const QStringList& types : pasteboard.itemTypes()) {
        for (const QString& type : types) {
            if (concealedTypes().contains(type))
                return true;
        }
        if (types.contains(passwordManagerHint)) {
            // A hint that can't be read is taken at its word.
            const auto hint = pasteboard.data(passwordManagerHint);
            if (!hint || hint->trimmed() == "secret")
                return true;
        }
    }
    return false;
}

PasteboardSnapshot PasteboardSnapshot::take(
    Pasteboard& pasteboard, const std::optional<QString>& skippingItemsWith)
{
    PasteboardSnapshot snapshot;
    if (holdsSecret(pasteboard)) {
        snapshot.concealed = true;
        return snapshot;
    }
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
    if (snapshot.concealed)
        return;
    // A write replaces the content: a clear before it would leave a moment of nothing, in
    // which another application's paste finds the clipboard empty.
    if (snapshot.items.empty()) {
        pasteboard.clearContents();
        return;
    }
    std::vector<Pasteboard::Item> items;
    for (const auto& types : snapshot.items)
        items.emplace_back(types.begin(), types.end());
    pasteboard.writeItems(items);
}

} // namespace lumavert
