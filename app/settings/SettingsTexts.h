#pragma once

#include "app/settings/SettingsValues.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace lumavert::SettingsTexts {

// The talk key's label on its key cap and in sentences ("right Alt").
QString talkKeyLabel(HotkeyKey key, TalkKeySource source = talkKeySource());
// What a screen reader says for the key's segment of the picker ("Right Alt").
QString talkKeyAccessibility(HotkeyKey key, TalkKeySource source = talkKeySource());
// The picker's order.
inline constexpr std::array<HotkeyKey, 4> kPickerKeys { HotkeyKey::fn, HotkeyKey::rightOption,
    HotkeyKey::rightCommand, HotkeyKey::rightControl };

// How dictating works with the current modes, under "Talk key". The desktop's shortcuts tell
// nothing of Space, Return or Esc, so those are not offered there.
QString talkKeySubtitle(
    bool tapToToggle, bool doubleTapLock, TalkKeySource source = TalkKeySource::keyboard);
// The words of the kind of talk key the platform state tells.
TalkKeyWords talkKeyWords(const SettingsValues& values);
// As above, for the kind of key the user has (none held, or told by its presses only).
QString talkKeySubtitle(const TalkKeyWords& words, const SettingsValues& values);
QString doubleTapTitle(HotkeyKey key, TalkKeySource source = talkKeySource());
// Shown under the talk key when the chosen key, or any held key, never reaches this desktop
// (then with the command a desktop shortcut runs instead), or the desktop limits the keys;
// empty otherwise.
QString talkKeyNote(const SettingsValues& values);

// The modifier held with the talk key to ask the agent: Shift when the talk key is itself Ctrl.
QString askModifier(HotkeyKey key);
// The desktop's shortcuts end the chord at the first key let go, so both stay held there.
QString askTitle(HotkeyKey key, TalkKeySource source = talkKeySource());
// Where no key is held, a desktop shortcut running the ask toggle stands in for the chord.
QString askTitle(const SettingsValues& values);

QString triggerLabel(WritingToolsTrigger trigger);

// The pill style row's subtitle, which says when words cannot show.
QString pillStyleSubtitle(bool streaming);
// Heights of a still waveform's bars, highest in the middle.
QList<double> miniBarHeights(int count);

// {"title", "value"} of each choice, in menu order.
QVariantList retentionChoices();
QVariantList quietMusicChoices();

// What the settings window shows for `values`, as the views read it.
QVariantMap forView(const SettingsValues& values);

} // namespace lumavert::SettingsTexts
