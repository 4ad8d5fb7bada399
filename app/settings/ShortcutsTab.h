#pragma once

#include "app/settings/SettingsValues.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace lumavert::ShortcutsTab {

// One read-only row of "The keys you'll use".
struct KeyRow
{
    QString title;
    QString detail;
    QStringList keys;
    bool operator==(const KeyRow&) const = default;
};

// One recordable action of "More shortcuts".
struct Item
{
    QString name;
    QString title;
    // Empty: the row has no subtitle.
    QString detail;
    bool operator==(const Item&) const = default;
};

// Talk, ask and writing tools, following the talk key and the writing-tools trigger.
std::vector<KeyRow> keyRows(const SettingsValues& values);
// The ten actions, in display order; the ask action names the key held with the talk key,
// where a key is held.
std::vector<Item> items(HotkeyKey talkKey, bool keyHeld = true);

QVariantList keyRowsForView(const SettingsValues& values);
QVariantList itemsForView(const SettingsValues& values);

} // namespace lumavert::ShortcutsTab
