#include "core/foundation/ReleaseInfo.h"

#include "base/Text.h"

#include <QUrl>

#include <mutex>

namespace lumavert::ReleaseInfo {
namespace {

std::mutex g_mutex;
std::optional<QVariantMap> g_info;

std::optional<QString> text(const QVariantMap& info, const char* key)
{
    const QVariant value = info.value(QString::fromLatin1(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

void installInfoDictionary(const std::optional<QVariantMap>& info)
{
    std::lock_guard lock(g_mutex);
    g_info = info;
}

Info current()
{
    std::optional<QVariantMap> info;
    {
        std::lock_guard lock(g_mutex);
        info = g_info;
    }
    return fromInfoDictionary(info);
}

Info fromInfoDictionary(const std::optional<QVariantMap>& info)
{
    const QVariantMap map = info.value_or(QVariantMap {});
    return Info { text(map, "CFBundleShortVersionString").value_or(QStringLiteral("?")),
        text(map, "CFBundleVersion").value_or(QStringLiteral("?")), text(map, "LumavertChannel") };
}

QString versionLabel(
    const QString& version, const QString& build, const std::optional<QString>& channel)
{
    QString label = QStringLiteral("Version ") + version;
    if (channel) {
        const QString trimmed = Text::trimSpacesAndTabs(*channel);
        if (!trimmed.isEmpty())
            label += QLatin1Char(' ') + trimmed;
    }
    return label + QStringLiteral(" (") + build + QLatin1Char(')');
}

bool updatesConfigured(
    const std::optional<QString>& feedAddress, const std::optional<QString>& publicKey)
{
    if (!feedAddress)
        return false;
    const QString address = Text::trimSpacesAndTabs(*feedAddress);
    const QUrl url(address, QUrl::StrictMode);
    // QUrl lower-cases the scheme it reports; the feed's own text must already be "https".
    if (!url.isValid() || !address.startsWith(QLatin1String("https:")) || url.host().isEmpty())
        return false;
    return publicKey && !Text::trimSpacesAndTabs(*publicKey).isEmpty();
}

} // namespace lumavert::ReleaseInfo
