#pragma once

class QQmlEngine;

namespace lumavert::StylesModule {

// Makes the styles views importable ("import Lumavert.Styles") with the design system. The
// intros draw with the shell's story pieces: views that show them prepare the shell, which
// prepares this.
void prepare(QQmlEngine& engine);

} // namespace lumavert::StylesModule
