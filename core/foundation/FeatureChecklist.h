#pragma once

#include "core/foundation/TalkKeyWords.h"

#include <QSet>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace lumavert {

class UserDefaults;

// The "Things to try" checklist. Every call reads and writes the defaults directly, so any
// number of values see the same state.
struct FeatureChecklist
{
    enum class Item { dictate, style, writingTools, agent, screen, meeting };
    static constexpr std::array<Item, 6> allItems { Item::dictate, Item::style, Item::writingTools,
        Item::agent, Item::screen, Item::meeting };
    static inline const QString changedNotification = QStringLiteral("lumavertChecklistChanged");

    static QString rawValue(Item item);
    static std::optional<Item> itemFromRaw(const QString& raw);
    static QString title(Item item);
    // The line under the title; the dictating and asking items name the stored talk key.
    static QString detail(Item item);
    static QString detail(Item item, HotkeyKey talkKey);
    // As the talk key is heard here: no hold where only presses or a desktop shortcut are.
    static QString detail(Item item, const TalkKeyWords& words);

    std::optional<QString> suiteName;

    QSet<QString> doneItems() const;
    bool isDone(Item item) const;
    // Stored texts that name no item are not counted.
    int doneCount() const;
    bool isAllDone() const;
    bool isVisible() const;
    // Posts the changed notification when the item becomes done on the standard defaults.
    void markDone(Item item) const;
    void hide() const;
    // Only once everything is done.
    void noteAllDoneSeen() const;

private:
    std::shared_ptr<UserDefaults> defaults() const;
};

} // namespace lumavert
