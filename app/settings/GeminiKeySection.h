#pragma once

#include "app/settings/SettingsKeyStatus.h"
#include "base/SecretBytes.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace lumavert {

// The settings' Gemini group: paste a key and have Google check it before it is kept, test the
// kept key again, remove it. The key itself is only ever in the keyring; this holds its mask.
class GeminiKeySection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString keyStatus READ keyStatusName NOTIFY changed)
    Q_PROPERTY(QString sentence READ sentence NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QString iconTone READ iconTone NOTIFY changed)
    Q_PROPERTY(QString sentenceTone READ sentenceTone NOTIFY changed)
    Q_PROPERTY(bool hasStoredKey READ hasStoredKey NOTIFY changed)
    Q_PROPERTY(QString maskedKey READ maskedKeyText NOTIFY changed)
    Q_PROPERTY(QString activeModel READ activeModel NOTIFY changed)
    Q_PROPERTY(QString apiKeyDraft READ apiKeyDraft WRITE setApiKeyDraft NOTIFY changed)
    Q_PROPERTY(bool showsTest READ showsTest NOTIFY changed)
    Q_PROPERTY(bool actionEnabled READ actionEnabled NOTIFY changed)

public:
    // A preview section (in a screenshot or a gallery) shows values and never acts.
    explicit GeminiKeySection(bool isPreview = false, QObject* parent = nullptr);

    SettingsKeyStatus keyStatus() const { return m_keyStatus; }
    QString keyStatusName() const { return SettingsKeyStatuses::rawValue(m_keyStatus); }
    QString sentence() const;
    QString icon() const { return SettingsKeyStatuses::icon(m_keyStatus); }
    QString iconTone() const { return SettingsKeyStatuses::iconTone(m_keyStatus); }
    QString sentenceTone() const { return SettingsKeyStatuses::sentenceTone(m_keyStatus); }
    bool hasStoredKey() const { return m_hasStoredKey; }
    std::optional<QString> maskedKey() const { return m_maskedKey; }
    QString maskedKeyText() const { return m_maskedKey.value_or(QString()); }
    QString activeModel() const { return m_activeModel; }
    QString apiKeyDraft() const { return m_apiKeyDraft; }
    void setApiKeyDraft(const QString& draft);
    // With nothing typed and a key kept, the button tests the kept key; otherwise it saves.
    bool showsTest() const;
    bool actionEnabled() const;

    Q_INVOKABLE void saveKey();
    Q_INVOKABLE void testKey();
    Q_INVOKABLE void removeKey();
    // Runs the button's action: Test or Save.
    Q_INVOKABLE void act();

signals:
    void changed();

private:
    QCoro::Task<> runSave(SecretBytes key);
    QCoro::Task<> runTest(SecretBytes key);
    void readStoredKey();
    void clearDraft();
    void setKeyStatus(SettingsKeyStatus status);

    bool m_isPreview = false;
    SettingsKeyStatus m_keyStatus = SettingsKeyStatus::missing;
    bool m_hasStoredKey = false;
    std::optional<QString> m_maskedKey;
    QString m_activeModel;
    QString m_apiKeyDraft;
};

} // namespace lumavert
