#include "app/settings/SettingsTexts.h"

#include "core/foundation/WritingToolsTrigger.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace lumavert::SettingsTexts {

namespace {

QVariantMap choice(const QString& title, const QVariant& value)
{
    return { { QStringLiteral("title"), title }, { QStringLiteral("value"), value } };
}

} // namespace

QString talkKeyLabel(HotkeyKey key, TalkKeySource source)
{
    return shortName(key, source);
}

QString talkKeyAccessibility(HotkeyKey key, TalkKeySource source)
{
    return displayName(key, source);
}

QString talkKeySubtitle(bool tapToToggle, bool doubleTapLock, TalkKeySource source)
{
    // The desktop's shortcuts tell no other key, so no tap starts or locks a dictation there.
    if (source == TalkKeySource::desktopShortcuts)
        return QStringLiteral("Hold to talk, release to type.");
    if (tapToToggle)
        return QStringLiteral(
            "Tap to start; tap again or press Return to finish. Or hold to talk. Esc cancels.");
    if (doubleTapLock)
        return QStringLiteral(
            "Hold to talk. Double-tap to lock it on; Return finishes, Esc cancels.");
    return QStringLiteral("Hold to talk, release to type. Tap Space while holding to go "
                          "hands-free; Return finishes, Esc cancels.");
}

QString talkKeySubtitle(const TalkKeyWords& words, const SettingsValues& values)
{
    if (words.unavailable)
        return QStringLiteral("Lumavert hears no key right now.");
    switch (words.kind) {
    case TalkKeyKind::heldKey:
        break;
    case TalkKeyKind::pressOnly:
        return QStringLiteral("Press to start; press again to finish.");
    case TalkKeyKind::desktopShortcut:
        return QStringLiteral("Your desktop shortcut: one press starts dictating, the next "
                              "finishes.");
    }
    return talkKeySubtitle(values.tapToToggle, values.doubleTapLock, words.source);
}

QString doubleTapTitle(HotkeyKey key, TalkKeySource source)
{
    return QStringLiteral("Double-tap ") + talkKeyLabel(key, source)
        + QStringLiteral(" for hands-free");
}

namespace {

// What stands in for the keys where none is heard: the desktop's own shortcuts.
QString desktopShortcutsAdvice(const TalkKeyWords& words)
{
    return words.makeShortcut()
        + QStringLiteral(
            " One press starts dictating, the next stops. Shortcuts that run “lumavert "
            "--writing-tools” (the writing tools over the selected text) and “lumavert "
            "--toggle-ask” (one press starts a spoken request, the next sends it) stand in for "
            "the other keys.");
}

} // namespace

TalkKeyWords talkKeyWords(const SettingsValues& values)
{
    const SettingsValues::PlatformState& platform = values.platform;
    TalkKeyWords words;
    words.kind = platform.talkKeyNeedsShortcut ? TalkKeyKind::desktopShortcut
        : platform.talkKeyTellsReleases        ? TalkKeyKind::heldKey
                                               : TalkKeyKind::pressOnly;
    words.desktop = platform.shortcutDesktop;
    words.key = values.hotkey;
    words.source = platform.talkKeySource;
    words.unavailable = platform.talkKeyUnavailable;
    return words;
}

QString talkKeyNote(const SettingsValues& values)
{
    const TalkKeyWords words = talkKeyWords(values);
    if (values.platform.talkKeyUnavailable)
        return QStringLiteral("The talk key isn't available right now; a click on the pill still "
                              "dictates. ")
            + desktopShortcutsAdvice(words);
    if (values.platform.talkKeyNeedsShortcut)
        return QStringLiteral("This desktop lets no app hear a held key. ")
            + desktopShortcutsAdvice(words);
    const TalkKeySource source = values.platform.talkKeySource;
    if (source == TalkKeySource::desktopShortcuts) {
        QString note = values.platform.talkKeyTellsReleases
            ? QStringLiteral("This desktop tells Lumavert only when Ctrl or Alt is held, either "
                             "side, and never sees Esc, Space or Return.")
            : QStringLiteral("This desktop tells Lumavert only that Ctrl or Alt was pressed, "
                             "either side, never its release: press it once to start "
                             "dictating and again to finish. Esc, Space and Return go unseen.");
        if (values.unheardHotkey)
            note += QStringLiteral(" %1 can't be heard here, so %2 is your talk key.")
                        .arg(shortName(*values.unheardHotkey, TalkKeySource::keyboard),
                            talkKeyLabel(values.hotkey, source));
        return note;
    }
    if (values.hotkey != HotkeyKey::fn || values.platform.fnKeySeen)
        return {};
    return QStringLiteral("Most PC keyboards keep fn to themselves. Pick another key to hold.");
}

QString askModifier(HotkeyKey key)
{
    return agentModifierName(key);
}

QString askTitle(const SettingsValues& values)
{
    const TalkKeyWords words = talkKeyWords(values);
    if (words.kind != TalkKeyKind::heldKey)
        return QStringLiteral("Ask Lumavert with a desktop shortcut that runs “")
            + QLatin1String(TalkKeyWords::askCommand) + QStringLiteral("”");
    return askTitle(values.hotkey, words.source);
}

QString askTitle(HotkeyKey key, TalkKeySource source)
{
    const QString chord = talkKeyLabel(key, source) + QStringLiteral(" + ") + askModifier(key);
    if (source == TalkKeySource::desktopShortcuts)
        return QStringLiteral("Hold ") + chord + QStringLiteral(" while you speak to ask Lumavert");
    return QStringLiteral("Hold ") + chord + QStringLiteral(" to ask Lumavert");
}

QString triggerLabel(WritingToolsTrigger trigger)
{
    return title(trigger);
}

QString pillStyleSubtitle(bool streaming)
{
    return streaming ? QStringLiteral("Your words, or just the waveform.")
                     : QStringLiteral("Words need Faster text, in Advanced.");
}

QList<double> miniBarHeights(int count)
{
    QList<double> heights;
    const double mid = (count - 1) * 0.5;
    for (int i = 0; i < count; ++i) {
        const double d = std::abs(i - mid) / std::max(1.0, mid);
        heights.append((1 - 0.8 * d) * 9 + 3);
    }
    return heights;
}

QVariantList retentionChoices()
{
    return { choice(QStringLiteral("Never (no Retry)"), -1), choice(QStringLiteral("24 hours"), 1),
        choice(QStringLiteral("7 days"), 7), choice(QStringLiteral("30 days"), 30),
        choice(QStringLiteral("Forever"), 0) };
}

QVariantList quietMusicChoices()
{
    return { choice(QStringLiteral("When using speakers"), QStringLiteral("withSpeakers")),
        choice(QStringLiteral("Always"), QStringLiteral("always")),
        choice(QStringLiteral("Never"), QStringLiteral("never")) };
}

QVariantMap forView(const SettingsValues& values)
{
    const TalkKeySource source = values.platform.talkKeySource;
    const TalkKeyWords words = talkKeyWords(values);
    QVariantList keys;
    for (const HotkeyKey key : kPickerKeys) {
        // PC keyboards keep fn to themselves: it is offered only once seen, or while chosen.
        if (key == HotkeyKey::fn && !values.platform.fnKeySeen && values.hotkey != HotkeyKey::fn)
            continue;
        if (!canBeHeard(key, source))
            continue;
        keys.append(QVariantMap { { QStringLiteral("value"), rawValue(key) },
            { QStringLiteral("label"), talkKeyLabel(key, source) },
            { QStringLiteral("accessible"), talkKeyAccessibility(key, source) } });
    }
    return {
        { QStringLiteral("talkKeys"), keys },
        { QStringLiteral("talkKeySubtitle"), talkKeySubtitle(words, values) },
        // Where no key is heard the picker would offer keys nothing hears: the note says what
        // stands in.
        { QStringLiteral("talkKeyPicked"), words.kind != TalkKeyKind::desktopShortcut },
        { QStringLiteral("tapsHeard"),
            words.kind == TalkKeyKind::heldKey && source == TalkKeySource::keyboard },
        { QStringLiteral("doubleTapTitle"), doubleTapTitle(values.hotkey, source) },
        { QStringLiteral("talkKeyNote"), talkKeyNote(values) },
        { QStringLiteral("askTitle"), askTitle(values) },
        { QStringLiteral("askScreenSubtitle"),
            words.kind == TalkKeyKind::heldKey
                ? QStringLiteral("Only while you hold the keys, so it knows what “this” is. Never "
                                 "saved.")
                : QStringLiteral("Only while you ask, so it knows what “this” is. Never saved.") },
        { QStringLiteral("pillStyleSubtitle"), pillStyleSubtitle(values.liveTranscription) },
        { QStringLiteral("wordsBars"), QVariant::fromValue(miniBarHeights(5)) },
        { QStringLiteral("waveformBars"), QVariant::fromValue(miniBarHeights(11)) },
        { QStringLiteral("retentionChoices"), retentionChoices() },
        { QStringLiteral("quietMusicChoices"), quietMusicChoices() },
    };
}

} // namespace lumavert::SettingsTexts
