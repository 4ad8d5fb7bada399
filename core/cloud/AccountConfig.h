#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace lumavert {

// Where the account's services are: the identity toolkit's key and application id, and the edge
// server's base address. Read once from the application's resource folder.
struct AccountConfig
{
    QString firebaseAPIKey;
    QString bundleID;
    QUrl edgeURL;

    bool operator==(const AccountConfig&) const = default;

    // Nothing when "GoogleService-Info.json" is missing or has no non-empty "API_KEY".
    // `bundleIdentifier`: the application's own, used when the file names none. The edge
    // address is "EdgeURL" of "LumavertAccount.json", else `defaultEdgeURL`; the
    // "edgeEndpointOverride" setting wins over both. Any of them serves only when it is https,
    // or http to a loopback host: a bearer token never travels in the clear.
    static std::optional<AccountConfig> load(
        const QString& resourceFolder, const QString& bundleIdentifier, const QUrl& defaultEdgeURL);
    // The file "<name>.json" of the folder as an object; nothing when missing or not an object.
    static std::optional<QJsonObject> readPropertyList(
        const QString& name, const QString& resourceFolder);

    static constexpr const char* overrideKey = "edgeEndpointOverride";
};

} // namespace lumavert
