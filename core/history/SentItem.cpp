#include "core/history/SentItem.h"

#include "core/history/JsonStrict.h"

namespace lumavert {

bool SentItem::equalIgnoringTimes(const SentItem& other) const
{
    SentItem a = *this;
    SentItem b = other;
    a.times = 1;
    b.times = 1;
    return a == b;
}

QString SentItem::toRaw(Kind kind)
{
    switch (kind) {
    case Kind::audioStream:
        return QStringLiteral("audioStream");
    case Kind::audioUpload:
        return QStringLiteral("audioUpload");
    case Kind::text:
        return QStringLiteral("text");
    }
    return {};
}

std::optional<SentItem::Kind> SentItem::kindFromRaw(const QString& raw)
{
    for (Kind kind : { Kind::audioStream, Kind::audioUpload, Kind::text }) {
        if (toRaw(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QJsonObject SentItem::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("kind"), toRaw(kind));
    object.insert(QStringLiteral("host"), host);
    object.insert(QStringLiteral("model"), model);
    object.insert(QStringLiteral("purpose"), purpose);
    object.insert(QStringLiteral("times"), times);
    object.insert(QStringLiteral("vocabularyTerms"), vocabularyTerms);
    object.insert(QStringLiteral("windowNames"), windowNames);
    object.insert(QStringLiteral("spellingPairs"), spellingPairs);
    object.insert(QStringLiteral("textWords"), textWords);
    object.insert(QStringLiteral("selectionWords"), selectionWords);
    object.insert(QStringLiteral("appIdentifier"), appIdentifier);
    object.insert(QStringLiteral("signedIn"), signedIn);
    Json::put(object, QStringLiteral("searched"), searched);
    Json::put(object, QStringLiteral("hints"), hints);
    Json::put(object, QStringLiteral("hintSources"), hintSources);
    Json::put(object, QStringLiteral("screenChars"), screenChars);
    Json::put(object, QStringLiteral("windowTitle"), windowTitle);
    Json::put(object, QStringLiteral("screenshots"), screenshots);
    return object;
}

Json::Result<SentItem> SentItem::fromJson(const QJsonObject& object)
{
    using namespace JsonStrict;
    SentItem item;
    auto kind = Json::strictEnum<Kind>(object, QStringLiteral("kind"), &SentItem::kindFromRaw);
    if (!kind)
        return tl::make_unexpected(kind.error());
    item.kind = *kind;

    Reader r(object);
    r.required(QStringLiteral("host"), item.host);
    r.required(QStringLiteral("model"), item.model);
    r.required(QStringLiteral("purpose"), item.purpose);
    r.required(QStringLiteral("times"), item.times);
    r.required(QStringLiteral("vocabularyTerms"), item.vocabularyTerms);
    r.required(QStringLiteral("windowNames"), item.windowNames);
    r.required(QStringLiteral("spellingPairs"), item.spellingPairs);
    r.required(QStringLiteral("textWords"), item.textWords);
    r.required(QStringLiteral("selectionWords"), item.selectionWords);
    r.required(QStringLiteral("appIdentifier"), item.appIdentifier);
    r.required(QStringLiteral("signedIn"), item.signedIn);
    r.optional(QStringLiteral("searched"), item.searched);
    r.optional(QStringLiteral("hints"), item.hints);
    r.optional(QStringLiteral("hintSources"), item.hintSources);
    r.optional(QStringLiteral("screenChars"), item.screenChars);
    r.optional(QStringLiteral("windowTitle"), item.windowTitle);
    r.optional(QStringLiteral("screenshots"), item.screenshots);
    if (r.error)
        return tl::make_unexpected(*r.error);
    return item;
}

} // namespace lumavert
