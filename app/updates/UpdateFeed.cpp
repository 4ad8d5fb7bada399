#include "app/updates/UpdateFeed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace lumavert {
namespace {

qint64 wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || number < 0 || number > 9.0e15)
        return 0;
    return qint64(number);
}

QStringList plainBlocks(const QJsonValue& value)
{
    QStringList blocks;
    if (value.isString() && !value.toString().trimmed().isEmpty())
        blocks << value.toString().trimmed();
    for (const QJsonValue& block : value.toArray()) {
        if (block.isString() && !block.toString().trimmed().isEmpty())
            blocks << block.toString().trimmed();
    }
    return blocks;
}

} // namespace

tl::expected<UpdateFeed, UpdateFeed::Error> UpdateFeed::parse(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return tl::make_unexpected(Error::notJson);
    const QJsonValue items = document.object().value(QStringLiteral("items"));
    if (!items.isArray())
        return tl::make_unexpected(Error::noItems);

    UpdateFeed feed;
    for (const QJsonValue& value : items.toArray()) {
        const QJsonObject object = value.toObject();
        Item item;
        item.version = object.value(QStringLiteral("version")).toString();
        item.build = wholeNumber(object.value(QStringLiteral("build")));
        item.url = QUrl(object.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
        item.signature = object.value(QStringLiteral("signature")).toString().toLatin1();
        item.notes = plainBlocks(object.value(QStringLiteral("notes")));
        feed.items << item;
    }
    return feed;
}

std::optional<UpdateFeed::Item> UpdateFeed::newerThan(qint64 currentBuild) const
{
    std::optional<Item> best;
    for (const Item& item : items) {
        if (item.build <= currentBuild || item.version.isEmpty())
            continue;
        if (!item.url.isValid() || item.url.scheme() != u"https" || item.url.host().isEmpty())
            continue;
        if (!best || item.build > best->build)
            best = item;
    }
    return best;
}

} // namespace lumavert
