#pragma once

class QCoreApplication;
class QQmlEngine;

namespace lumavert::UiModule {

// Qt Quick's software renderer: our views need no shaders, and it holds far less memory. Call
// before the first window.
void useSoftwareRenderer();
// What useSoftwareRenderer set for Qt leaves the environment once Qt has read it, at the first
// window asked to draw, so programs we start draw as they would.
void forgetUpdateWaitOnceRead(QCoreApplication& app);
// Makes the design system importable ("import Lumavert.Ui") and installs its fonts and icons;
// again on the same engine, does nothing.
void prepare(QQmlEngine& engine);

} // namespace lumavert::UiModule
