#pragma once

class QQmlEngine;

namespace lumavert::SettingsModule {

// Makes the settings views importable ("import Lumavert.Settings") with the design system.
void prepare(QQmlEngine& engine);

} // namespace lumavert::SettingsModule
