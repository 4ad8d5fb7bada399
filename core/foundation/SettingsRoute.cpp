#include "core/foundation/SettingsRoute.h"

#include "core/foundation/AppDestination.h"

#include <QHash>
#include <QStringList>

namespace lumavert {

QString rawValue(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("general");
    case SettingsTab::dictation:
        return QStringLiteral("dictation");
    case SettingsTab::meetings:
        return QStringLiteral("meetings");
    case SettingsTab::shortcuts:
        return QStringLiteral("shortcuts");
    case SettingsTab::account:
        return QStringLiteral("account");
    case SettingsTab::privacy:
        return QStringLiteral("privacy");
    case SettingsTab::advanced:
        return QStringLiteral("advanced");
    }
    return {};
}

std::optional<SettingsTab> settingsTabFromRaw(const QString& raw)
{
    for (SettingsTab tab : kAllSettingsTabs)
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

namespace SettingsRoute {

SettingsTab parse(const std::optional<QString>& anchor)
{
    static const QHash<QString, SettingsTab> aliases = [] {
        QHash<QString, SettingsTab> t;
        const auto add = [&t](SettingsTab tab, std::initializer_list<const char*> words) {
            for (const char* word : words)
                t.insert(QString::fromLatin1(word), tab);
        };
        add(SettingsTab::dictation,
            { "dictation", "hotkey", "key-binding", "talk-key", "mic", "microphone", "input",
                "sound", "sounds" });
        add(SettingsTab::shortcuts, { "shortcuts", "keys", "keyboard" });
        // The Gemini key lives on the account tab, which is why "advanced" opens it.
        add(SettingsTab::account,
            { "account", "sign-in", "signin", "gemini", "api", "apikey", "api-key", "key",
                "advanced" });
        add(SettingsTab::privacy, { "privacy" });
        add(SettingsTab::meetings, { "meetings", "meeting", "notetaker", "calendar" });
        add(SettingsTab::advanced,
            { "models", "model", "endpoint", "overrides", "writing", "tools", "writing-tools",
                "writingtools" });
        return t;
    }();
    return aliases.value(normalizedRouteWord(anchor.value_or(QString())), SettingsTab::general);
}

} // namespace SettingsRoute

namespace MeetingSettingsSummary {

QString line(bool offersNotes, const std::optional<QString>& notesLanguage, bool liveTranscript,
    bool calendarNames)
{
    QStringList phrases;
    phrases << (offersNotes ? QStringLiteral("Offers notes when a call starts")
                            : QStringLiteral("Notes only when you start them"));
    phrases << QStringLiteral("Notes in ")
            + notesLanguage.value_or(QStringLiteral("the meeting's language"));
    phrases << (liveTranscript ? QStringLiteral("Live transcript")
                               : QStringLiteral("Transcript after the call"));
    if (calendarNames)
        phrases << QStringLiteral("Names from your calendar");
    return phrases.join(QStringLiteral(" · "));
}

} // namespace MeetingSettingsSummary
} // namespace lumavert
