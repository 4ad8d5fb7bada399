#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace lumavert::ReleaseInfo {

struct Info
{
    QString version;
    QString build;
    std::optional<QString> channel;
    bool operator==(const Info&) const = default;
};

// Linux builds carry no bundle: start-up installs the build's information dictionary (keys
// "CFBundleShortVersionString", "CFBundleVersion", "LumavertChannel"); none means unknown.
void installInfoDictionary(const std::optional<QVariantMap>& info);
// Read from the installed dictionary at each call; "?" for a missing version or build.
Info current();
Info fromInfoDictionary(const std::optional<QVariantMap>& info);

// "Version 2.4.1 beta (812)"; a blank channel is left out.
QString versionLabel(
    const QString& version, const QString& build, const std::optional<QString>& channel);
// The updater starts only with an https feed that has a host and a non-blank public key.
bool updatesConfigured(
    const std::optional<QString>& feedAddress, const std::optional<QString>& publicKey);

} // namespace lumavert::ReleaseInfo
