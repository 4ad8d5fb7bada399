#pragma once

class QQmlEngine;

namespace lumavert::ShellModule {

// Makes the shell's views importable ("import Lumavert.Shell") along with the design system.
void prepare(QQmlEngine& engine);

} // namespace lumavert::ShellModule
