#include "app/settings/SettingsSection.h"

#include "core/foundation/AppDestination.h"

#include <QHash>

namespace lumavert::SettingsSections {

QString rawValue(SettingsSection section)
{
    switch (section) {
    case SettingsSection::account:
        return QStringLiteral("account");
    case SettingsSection::gemini:
        return QStringLiteral("gemini");
    case SettingsSection::dictation:
        return QStringLiteral("dictation");
    case SettingsSection::writing:
        return QStringLiteral("writing");
    case SettingsSection::shortcuts:
        return QStringLiteral("shortcuts");
    case SettingsSection::microphone:
        return QStringLiteral("microphone");
    case SettingsSection::sounds:
        return QStringLiteral("sounds");
    case SettingsSection::general:
        return QStringLiteral("general");
    case SettingsSection::appearance:
        return QStringLiteral("appearance");
    case SettingsSection::privacy:
        return QStringLiteral("privacy");
    case SettingsSection::advanced:
        return QStringLiteral("advanced");
    case SettingsSection::about:
        return QStringLiteral("about");
    }
    return {};
}

std::optional<SettingsSection> fromRawValue(const QString& raw)
{
    for (const SettingsSection section : allCases)
        if (rawValue(section) == raw)
            return section;
    return std::nullopt;
}

std::optional<SettingsSection> fromAnchor(const std::optional<QString>& anchor)
{
    static const QHash<QString, SettingsSection> aliases = [] {
        QHash<QString, SettingsSection> t;
        const auto add = [&t](SettingsSection section, std::initializer_list<const char*> words) {
            for (const char* word : words)
                t.insert(QString::fromLatin1(word), section);
        };
        // "advanced" names the key, which once sat under Advanced; the overrides have their own
        // words.
        add(SettingsSection::gemini, { "advanced", "gemini", "api", "apikey", "api-key", "key" });
        add(SettingsSection::advanced, { "overrides", "models", "model", "endpoint" });
        add(SettingsSection::dictation, { "hotkey", "key-binding", "talk-key" });
        add(SettingsSection::microphone, { "mic", "input" });
        add(SettingsSection::sounds, { "sound" });
        add(SettingsSection::writing, { "tools", "writing-tools", "writingtools" });
        add(SettingsSection::shortcuts, { "keys", "keyboard", "shortcuts" });
        add(SettingsSection::account, { "sign-in", "signin" });
        add(SettingsSection::appearance, { "theme", "colors", "colours", "color", "palette" });
        return t;
    }();
    if (!anchor)
        return std::nullopt;
    const QString word = normalizedRouteWord(*anchor);
    if (word.isEmpty())
        return std::nullopt;
    if (const auto it = aliases.constFind(word); it != aliases.constEnd())
        return *it;
    return fromRawValue(word);
}

SettingsTab homeTab(SettingsSection section)
{
    switch (section) {
    case SettingsSection::account:
    case SettingsSection::gemini:
        return SettingsTab::account;
    case SettingsSection::dictation:
    case SettingsSection::microphone:
    case SettingsSection::sounds:
        return SettingsTab::dictation;
    case SettingsSection::writing:
    case SettingsSection::advanced:
        return SettingsTab::advanced;
    case SettingsSection::shortcuts:
        return SettingsTab::shortcuts;
    case SettingsSection::privacy:
        return SettingsTab::privacy;
    case SettingsSection::general:
    case SettingsSection::appearance:
    case SettingsSection::about:
        return SettingsTab::general;
    }
    return SettingsTab::general;
}

} // namespace lumavert::SettingsSections
