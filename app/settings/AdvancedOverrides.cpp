#include "app/settings/AdvancedOverrides.h"

#include "base/GeminiConfig.h"
#include "core/foundation/SettingsStore.h"

#include <QUrl>

#include <optional>

namespace lumavert {

namespace {

// What is stored for a typed text: the trimmed text, or no override when nothing is left.
std::optional<QString> stored(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

AdvancedOverrides::AdvancedOverrides(bool isPreview, bool openedHere, QObject* parent)
    : QObject(parent)
    , m_isPreview(isPreview)
{
    const SettingsStore settings;
    m_endpoint = settings.endpointOverride().value_or(QString());
    m_transcribeModel = settings.transcribeModelOverride().value_or(QString());
    m_cleanupModel = settings.cleanupModelOverride().value_or(QString());
    m_activeModel = settings.geminiConfig().transcribeModel;
    m_expanded = openedHere || !m_endpoint.isEmpty() || !m_transcribeModel.isEmpty()
        || !m_cleanupModel.isEmpty();
}

void AdvancedOverrides::setEndpoint(const QString& text)
{
    if (text == m_endpoint)
        return;
    m_endpoint = text;
    if (!m_isPreview) {
        SettingsStore().setEndpointOverride(stored(text));
        m_activeModel = SettingsStore().geminiConfig().transcribeModel;
    }
    emit changed();
}

void AdvancedOverrides::setTranscribeModel(const QString& text)
{
    if (text == m_transcribeModel)
        return;
    m_transcribeModel = text;
    if (!m_isPreview) {
        SettingsStore().setTranscribeModelOverride(stored(text));
        m_activeModel = SettingsStore().geminiConfig().transcribeModel;
    }
    emit changed();
}

void AdvancedOverrides::setCleanupModel(const QString& text)
{
    if (text == m_cleanupModel)
        return;
    m_cleanupModel = text;
    if (!m_isPreview) {
        SettingsStore().setCleanupModelOverride(stored(text));
        m_activeModel = SettingsStore().geminiConfig().transcribeModel;
    }
    emit changed();
}

QString AdvancedOverrides::endpointWarning() const
{
    return endpointWarning(m_endpoint);
}

QString AdvancedOverrides::endpointWarning(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || SettingsStore::validatedEndpoint(trimmed))
        return {};
    // The key travels with every request: plain http is refused beyond this computer.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (url.isValid() && url.scheme().toLower() == u"http" && !url.host().isEmpty())
        return QStringLiteral(
            "Plain http is allowed only for this computer (localhost) — the default endpoint is "
            "being used.");
    return QStringLiteral("Not a valid http(s) URL — the default endpoint is being used.");
}

void AdvancedOverrides::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    emit changed();
}

QString AdvancedOverrides::defaultEndpoint() const
{
    return GeminiConfig::publicEndpoint().toString();
}

QString AdvancedOverrides::defaultTranscribeModel() const
{
    return QString::fromLatin1(SettingsStore::defaultTranscribeModel);
}

QString AdvancedOverrides::defaultCleanupModel() const
{
    return QString::fromLatin1(SettingsStore::defaultCleanupModel);
}

} // namespace lumavert
