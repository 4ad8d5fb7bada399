#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <tl/expected.hpp>

#include <optional>

namespace lumavert {

// The signed list of published builds. The feed is a JSON object:
//   { "items": [ { "version": "1.3.0", "build": 130,
//                  "url": "https://…/lumavert_1.3.0_amd64.deb",
//                  "signature": "<base64 Ed25519 signature of the download>",
//                  "notes": ["A paragraph of plain text.", "Another one."] } ] }
// and its own detached signature is served beside it, at the feed's address plus ".sig".
struct UpdateFeed
{
    struct Item
    {
        QString version;
        // 0 when the feed's build is not a whole number: such an item is never newer.
        qint64 build = 0;
        QUrl url;
        QByteArray signature;
        // Plain text blocks; never markup.
        QStringList notes;
        bool operator==(const Item&) const = default;
    };

    enum class Error { notJson, noItems };

    QList<Item> items;

    static tl::expected<UpdateFeed, Error> parse(const QByteArray& json);
    // The newest item whose build is above `currentBuild` and whose download is https; nothing
    // when there is none (an older or equal build is never offered).
    std::optional<Item> newerThan(qint64 currentBuild) const;
};

} // namespace lumavert
