#include "app/settings/GeminiKeySection.h"

#include "app/settings/SettingsValues.h"
#include "base/SecretMemory.h"
#include "core/cloud/GeminiClient.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"

#include <QPointer>

#include <memory>

namespace lumavert {

GeminiKeySection::GeminiKeySection(bool isPreview, QObject* parent)
    : QObject(parent)
    , m_isPreview(isPreview)
{
    readStoredKey();
    m_keyStatus = m_hasStoredKey ? SettingsKeyStatus::stored : SettingsKeyStatus::missing;
    m_activeModel = SettingsStore().geminiConfig().transcribeModel;
    NotificationCenter::defaultCenter().observe(
        SettingsStore::settingChangedName(),
        [this](const QVariant& object) {
            m_activeModel = SettingsStore().geminiConfig().transcribeModel;
            if (object.toString() == u"apiKey") {
                readStoredKey();
                // A verdict of this window stands; only the resting states follow the keyring.
                if (m_keyStatus == SettingsKeyStatus::missing
                    || m_keyStatus == SettingsKeyStatus::stored)
                    m_keyStatus
                        = m_hasStoredKey ? SettingsKeyStatus::stored : SettingsKeyStatus::missing;
            }
            emit changed();
        },
        this);
}

QString GeminiKeySection::sentence() const
{
    return SettingsKeyStatuses::sentence(m_keyStatus, m_hasStoredKey, m_activeModel);
}

void GeminiKeySection::setApiKeyDraft(const QString& draft)
{
    if (draft == m_apiKeyDraft)
        return;
    // Each edit's old text is wiped where nothing else shares it (the field keeps its own).
    SecretMemory::wipe(m_apiKeyDraft);
    m_apiKeyDraft = draft;
    emit changed();
}

void GeminiKeySection::clearDraft()
{
    // The field's text follows the draft, so it is emptied too.
    SecretMemory::wipe(m_apiKeyDraft);
    emit changed();
}

bool GeminiKeySection::showsTest() const
{
    return m_apiKeyDraft.trimmed().isEmpty() && m_hasStoredKey;
}

bool GeminiKeySection::actionEnabled() const
{
    if (m_keyStatus == SettingsKeyStatus::validating)
        return false;
    return showsTest() || !m_apiKeyDraft.trimmed().isEmpty();
}

void GeminiKeySection::act()
{
    if (showsTest())
        testKey();
    else
        saveKey();
}

void GeminiKeySection::readStoredKey()
{
    const auto key = KeychainStore::apiKey();
    m_hasStoredKey = key.has_value();
    m_maskedKey = key ? std::optional(SettingsValues::mask(*key)) : std::nullopt;
}

void GeminiKeySection::setKeyStatus(SettingsKeyStatus status)
{
    m_keyStatus = status;
    emit changed();
}

void GeminiKeySection::saveKey()
{
    if (m_isPreview)
        return;
    SecretBytes key = SecretBytes::fromUtf16(QStringView(m_apiKeyDraft).trimmed());
    if (key.isEmpty() || m_keyStatus == SettingsKeyStatus::validating)
        return;
    runSave(std::move(key));
}

void GeminiKeySection::testKey()
{
    if (m_isPreview || m_keyStatus == SettingsKeyStatus::validating)
        return;
    auto key = KeychainStore::apiKey();
    if (!key) {
        readStoredKey();
        setKeyStatus(SettingsKeyStatus::missing);
        return;
    }
    runTest(std::move(*key));
}

void GeminiKeySection::removeKey()
{
    if (m_isPreview)
        return;
    KeychainStore::deleteKey(true);
    SecretMemory::wipe(m_apiKeyDraft);
    readStoredKey();
    setKeyStatus(SettingsKeyStatus::missing);
}

QCoro::Task<> GeminiKeySection::runSave(SecretBytes key)
{
    setKeyStatus(SettingsKeyStatus::validating);
    const QUrl endpoint = SettingsStore().geminiConfig().endpoint;
    // A client of its own, holding only the key under test.
    const auto held = std::make_shared<const SecretBytes>(std::move(key));
    auto client = std::make_unique<GeminiClient>(
        [held]() -> std::optional<SecretBytes> { return held->copy(); });
    QPointer<GeminiKeySection> self(this);
    const GeminiClient::KeyCheck check = co_await client->validateKey(endpoint);
    // Checked, the typed key is not kept here whatever the answer: a rejected or unsaved one is
    // pasted again.
    if (self)
        clearDraft();
    if (check.kind == GeminiClient::KeyCheck::Case::rejected) {
        if (self)
            setKeyStatus(SettingsKeyStatus::invalid);
        co_return;
    }
    // The save goes ahead when the window has closed meanwhile.
    const bool saved = KeychainStore::save(*held);
    if (!self)
        co_return;
    if (!saved) {
        setKeyStatus(SettingsKeyStatus::saveFailed);
        co_return;
    }
    readStoredKey();
    setKeyStatus(check.kind == GeminiClient::KeyCheck::Case::valid
            ? SettingsKeyStatus::valid
            : SettingsKeyStatus::savedOffline);
}

QCoro::Task<> GeminiKeySection::runTest(SecretBytes key)
{
    setKeyStatus(SettingsKeyStatus::validating);
    const QUrl endpoint = SettingsStore().geminiConfig().endpoint;
    const auto held = std::make_shared<const SecretBytes>(std::move(key));
    auto client = std::make_unique<GeminiClient>(
        [held]() -> std::optional<SecretBytes> { return held->copy(); });
    QPointer<GeminiKeySection> self(this);
    const GeminiClient::KeyCheck check = co_await client->validateKey(endpoint);
    if (!self)
        co_return;
    switch (check.kind) {
    case GeminiClient::KeyCheck::Case::valid:
        setKeyStatus(SettingsKeyStatus::valid);
        break;
    case GeminiClient::KeyCheck::Case::unreachable:
        setKeyStatus(SettingsKeyStatus::unreachable);
        break;
    case GeminiClient::KeyCheck::Case::rejected:
        setKeyStatus(SettingsKeyStatus::storedRejected);
        break;
    }
}

} // namespace lumavert
