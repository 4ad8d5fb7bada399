#pragma once

#include "platform/UserDefaults.h"

#include <QString>

#include <functional>

namespace lumavert {

// One-time rewrites of settings that older versions stored in other forms. Each step guards
// itself and writes straight into the defaults it is given, announcing nothing.
namespace FormattingSettingsMigration {

void runAll(UserDefaults& defaults);
// The old smart-formatting switch becomes native smart formatting (or stays verbatim).
void migrateSmartFormatting(UserDefaults& defaults);
// The legacy Boolean becomes the three-way writing mode.
void migrateWritingMode(UserDefaults& defaults);
// A new installation gets styles switched on.
void applyStylesDefault(UserDefaults& defaults);

} // namespace FormattingSettingsMigration

// Turns the old "about me" profile into the user's name and personal snippets, and drops the keys
// of the removed tone learning.
namespace AboutMeMigration {

// Saves one new snippet; false when the snippet store refuses it.
using SnippetSaver = std::function<bool(const QString& trigger, const QString& value)>;

void run(UserDefaults& defaults, const SnippetSaver& saveSnippet);

} // namespace AboutMeMigration
} // namespace lumavert
