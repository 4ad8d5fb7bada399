#pragma once

class QQmlEngine;

namespace lumavert::UiModule {

// Qt Quick's software renderer: our views need no shaders, and it holds far less memory. Call
// before the first window.
void useSoftwareRenderer();
// Makes the design system importable ("import Lumavert.Ui") and installs its fonts and icons;
// again on the same engine, does nothing.
void prepare(QQmlEngine& engine);

} // namespace lumavert::UiModule
