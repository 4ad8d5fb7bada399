#include "core/cloud/AccountConfig.h"

#include "core/foundation/SettingsStore.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace lumavert {

std::optional<QJsonObject> AccountConfig::readPropertyList(
    const QString& name, const QString& resourceFolder)
{
    QFile file(QDir(resourceFolder).filePath(name + QStringLiteral(".json")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<AccountConfig> AccountConfig::load(
    const QString& resourceFolder, const QString& bundleIdentifier, const QUrl& defaultEdgeURL)
{
    const auto google = readPropertyList(QStringLiteral("GoogleService-Info"), resourceFolder);
    if (!google)
        return std::nullopt;
    const QJsonValue key = google->value(QStringLiteral("API_KEY"));
    if (!key.isString() || key.toString().isEmpty())
        return std::nullopt;
    const QJsonObject account = readPropertyList(QStringLiteral("LumavertAccount"), resourceFolder)
                                    .value_or(QJsonObject());

    AccountConfig config;
    config.firebaseAPIKey = key.toString();
    const QJsonValue bundle = google->value(QStringLiteral("BUNDLE_ID"));
    if (bundle.isString())
        config.bundleID = bundle.toString();
    else if (!bundleIdentifier.isEmpty())
        config.bundleID = bundleIdentifier;
    else
        config.bundleID = QStringLiteral("ai.lumavert.mac");

    config.edgeURL = defaultEdgeURL;
    const QJsonValue edge = account.value(QStringLiteral("EdgeURL"));
    if (edge.isString()) {
        if (auto url = SettingsStore::validatedEndpoint(edge.toString()))
            config.edgeURL = *url;
    }
    if (auto url = SettingsStore::validatedEndpoint(
            UserDefaults::standard()->string(QString::fromLatin1(overrideKey))))
        config.edgeURL = *url;
    return config;
}

} // namespace lumavert
