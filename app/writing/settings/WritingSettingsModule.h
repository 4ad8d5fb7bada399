#pragma once

class QQmlEngine;

namespace lumavert::WritingSettingsModule {

// Makes the writing-tools page importable ("import Lumavert.WritingSettings"), with the styles'
// and the settings' pieces it draws with. The shell's menus and tool tips it also uses are for
// the caller to prepare (ShellModule::prepare): the shell sits above the writing tools.
void prepare(QQmlEngine& engine);

} // namespace lumavert::WritingSettingsModule
