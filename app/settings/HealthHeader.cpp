#include "app/settings/HealthHeader.h"

#include "app/settings/SettingsTexts.h"
#include "core/foundation/PermissionNames.h"

namespace lumavert::HealthHeader {

std::vector<Check> checks(const SettingsValues& values)
{
    using Pane = SystemSettingsPanes::Pane;
    const auto& platform = values.platform;
    const bool keyOk = values.hasStoredKey && values.keyStatus != SettingsKeyStatus::storedRejected;
    const bool fnAnswers = platform.globeAction == GlobeKeyAction::doNothing && platform.fnKeySeen;
    const bool talkKeyOk = values.hotkey != HotkeyKey::fn || fnAnswers;
    Check key { QStringLiteral("key"), QStringLiteral("Talk key"), talkKeyOk,
        QStringLiteral("🌐 opens Emoji"), QStringLiteral("Fix"), std::nullopt, Pane::keyboard };
    // A tap that failed is explained where the key is chosen; fn never reaching this desktop is
    // fixed there too, by choosing another key.
    if (platform.talkKeyUnavailable || !platform.fnKeySeen) {
        key.ok = talkKeyOk && !platform.talkKeyUnavailable;
        key.status = platform.talkKeyUnavailable ? QStringLiteral("Isn't available")
                                                 : QStringLiteral("fn isn't sent by this keyboard");
        key.reveal = SettingsSection::dictation;
        key.pane.reset();
    }
    return {
        { QStringLiteral("gemini"), QStringLiteral("Gemini"), keyOk,
            values.hasStoredKey ? QStringLiteral("Key rejected") : QStringLiteral("No key yet"),
            QStringLiteral("Add key"), SettingsSection::gemini, std::nullopt },
        { QStringLiteral("mic"), QStringLiteral("Microphone"), platform.micAuthorized,
            QStringLiteral("Needs access"), QStringLiteral("Allow"), std::nullopt,
            Pane::microphone },
        { QStringLiteral("ax"), PermissionNames::accessibilityShort(), platform.axTrusted,
            QStringLiteral("Needs access"), QStringLiteral("Allow"), std::nullopt,
            Pane::accessibility },
        key,
    };
}

QString allSetSentence(const SettingsValues& values)
{
    const TalkKeyWords words = SettingsTexts::talkKeyWords(values);
    if (words.kind == TalkKeyKind::desktopShortcut)
        return QStringLiteral(
            "Microphone, typing and your key are ready; dictate with your desktop shortcut.");
    return QStringLiteral("Microphone, typing, your key and ")
        + SettingsTexts::talkKeyLabel(values.hotkey, words.source) + QStringLiteral(" are ready.");
}

QVariantList failing(const SettingsValues& values)
{
    QVariantList rows;
    for (const Check& check : checks(values)) {
        if (check.ok)
            continue;
        rows.append(QVariantMap { { QStringLiteral("id"), check.id },
            { QStringLiteral("title"), check.title }, { QStringLiteral("status"), check.status },
            { QStringLiteral("fixTitle"), check.fixTitle } });
    }
    return rows;
}

} // namespace lumavert::HealthHeader
