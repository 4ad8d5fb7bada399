#include "core/history/DictationReceipt.h"

#include "core/history/JsonStrict.h"

#include <QJsonArray>

namespace lumavert {

void DictationReceipt::append(const std::vector<SentItem>& batch)
{
    for (const SentItem& item : batch) {
        if (!items.empty() && items.back().equalIgnoringTimes(item))
            items.back().times += item.times;
        else
            items.push_back(item);
    }
}

QJsonObject DictationReceipt::toJson() const
{
    QJsonArray array;
    for (const SentItem& item : items)
        array.append(item.toJson());
    QJsonObject object;
    object.insert(QStringLiteral("items"), array);
    object.insert(QStringLiteral("partial"), partial);
    Json::put(object, QStringLiteral("onDevice"), onDevice);
    return object;
}

Json::Result<DictationReceipt> DictationReceipt::fromJson(const QJsonObject& object)
{
    auto array = Json::requiredArray(object, QStringLiteral("items"));
    if (!array)
        return tl::make_unexpected(array.error());
    DictationReceipt receipt;
    for (const QJsonValue& element : *array) {
        if (!element.isObject())
            return tl::make_unexpected(
                Json::Error { QStringLiteral("items"), QStringLiteral("wrong type") });
        auto item = SentItem::fromJson(element.toObject());
        if (!item)
            return tl::make_unexpected(item.error());
        receipt.items.push_back(*item);
    }
    JsonStrict::Reader r(object);
    r.required(QStringLiteral("partial"), receipt.partial);
    r.optional(QStringLiteral("onDevice"), receipt.onDevice);
    if (r.error)
        return tl::make_unexpected(*r.error);
    return receipt;
}

} // namespace lumavert
