#include "app/settings/ShortcutsTab.h"

#include "app/settings/SettingsTexts.h"

#include <QVariantMap>

namespace lumavert::ShortcutsTab {

std::vector<KeyRow> keyRows(const SettingsValues& values)
{
    const QString talk = SettingsTexts::talkKeyLabel(values.hotkey);
    const TalkKeyWords words = SettingsTexts::talkKeyWords(values);
    // A desktop that tells no held key, or its presses only: the rows say what starts each.
    if (words.kind != TalkKeyKind::heldKey) {
        const bool shortcutOnly = words.kind == TalkKeyKind::desktopShortcut;
        return {
            { QStringLiteral("Talk"),
                shortcutOnly ? QStringLiteral("Your desktop shortcut: press, speak, press again.")
                             : QStringLiteral("Press, speak, press again."),
                shortcutOnly ? QStringList {} : QStringList { talk } },
            { QStringLiteral("Ask Lumavert"),
                QStringLiteral("A desktop shortcut that runs “%1”.")
                    .arg(QLatin1String(TalkKeyWords::askCommand)),
                {} },
            { QStringLiteral("Writing tools"),
                QStringLiteral("A desktop shortcut that runs “lumavert --writing-tools”."), {} },
        };
    }
    return {
        { QStringLiteral("Talk"), QStringLiteral("Hold, speak, let go."), { talk } },
        { QStringLiteral("Ask Lumavert"), QStringLiteral("Hold and say what to write or change."),
            { talk, SettingsTexts::askModifier(values.hotkey) } },
        { QStringLiteral("Writing tools"), QStringLiteral("Fix or rewrite the text you selected."),
            { SettingsTexts::triggerLabel(values.writingToolsTrigger) } },
    };
}

std::vector<Item> items(HotkeyKey talkKey, bool keyHeld)
{
    const QString askDetail = keyHeld
        ? QStringLiteral("Press, say what you need, press again. Or hold your talk key with %1.")
              .arg(SettingsTexts::askModifier(talkKey))
        : QStringLiteral("Press, say what you need, press again.");
    return {
        { QStringLiteral("quickDraft"), QStringLiteral("Quick draft"),
            QStringLiteral(
                "A draft in a small window from anywhere. Press again to put it away.") },
        { QStringLiteral("handsFree"), QStringLiteral("Start or stop hands-free dictation"),
            keyHeld ? QStringLiteral("Talk without holding a key; press again or Return to finish.")
                    : QStringLiteral("Talk hands-free; press again to finish.") },
        { QStringLiteral("writingTools"), QStringLiteral("Writing tools"),
            QStringLiteral("On the selection, or the paragraph under the pointer.") },
        { QStringLiteral("askAI"), QStringLiteral("Ask Lumavert (hands-free)"), askDetail },
        { QStringLiteral("meetingNotes"), QStringLiteral("Start or stop meeting notes"),
            QStringLiteral("Records the call and your microphone.") },
        { QStringLiteral("transcribeFile"), QStringLiteral("Transcribe a file"),
            QStringLiteral("Voice messages, recordings, videos, transcripts.") },
        { QStringLiteral("pasteLast"), QStringLiteral("Paste last dictation"),
            QStringLiteral("Types your last dictation again where you are.") },
        { QStringLiteral("readScreenText"), QStringLiteral("Read text on screen"),
            QStringLiteral(
                "Draw a box around text in a picture or an app that doesn't share it.") },
        { QStringLiteral("openHistory"), QStringLiteral("Open Dictation"), QString() },
        { QStringLiteral("openLumavert"), QStringLiteral("Open Lumavert"), QString() },
    };
}

QVariantList keyRowsForView(const SettingsValues& values)
{
    QVariantList rows;
    for (const KeyRow& row : keyRows(values))
        rows.append(QVariantMap { { QStringLiteral("title"), row.title },
            { QStringLiteral("detail"), row.detail }, { QStringLiteral("keys"), row.keys } });
    return rows;
}

QVariantList itemsForView(const SettingsValues& values)
{
    QVariantList rows;
    const bool keyHeld = SettingsTexts::talkKeyWords(values).kind == TalkKeyKind::heldKey;
    for (const Item& item : items(values.hotkey, keyHeld))
        rows.append(QVariantMap { { QStringLiteral("name"), item.name },
            { QStringLiteral("title"), item.title }, { QStringLiteral("detail"), item.detail } });
    return rows;
}

} // namespace lumavert::ShortcutsTab
