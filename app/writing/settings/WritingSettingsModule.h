#pragma once

class QQmlEngine;

namespace lumavert::WritingSettingsModule {

// Makes the writing-tools page importable ("import Lumavert.WritingSettings"), with the shell's,
// the styles' and the settings' pieces it draws with.
void prepare(QQmlEngine& engine);

} // namespace lumavert::WritingSettingsModule
