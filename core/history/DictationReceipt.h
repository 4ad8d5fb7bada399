#pragma once

#include "base/Json.h"
#include "core/history/SentItem.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace lumavert {

// What a session sent to which service; stored as "sent" in its record.
struct DictationReceipt
{
    std::vector<SentItem> items;
    // Sends made before receipts were kept for this session are missing from `items`.
    bool partial = false;
    // The on-device model that typed the dictation while the network was unavailable.
    std::optional<QString> onDevice;

    DictationReceipt() = default;
    DictationReceipt(
        std::vector<SentItem> items, bool partial, std::optional<QString> onDevice = std::nullopt)
        : items(std::move(items))
        , partial(partial)
        , onDevice(std::move(onDevice))
    {
    }

    bool operator==(const DictationReceipt&) const = default;

    // Merges a batch: an item equal (ignoring times) to the current last item adds its count to
    // it; any other item is appended.
    void append(const std::vector<SentItem>& batch);

    QJsonObject toJson() const;
    static Json::Result<DictationReceipt> fromJson(const QJsonObject& object);
};

} // namespace lumavert
