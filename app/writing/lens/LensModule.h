#pragma once

class QQmlEngine;

namespace lumavert::LensModule {

// Makes the lens views importable ("import Lumavert.Lens") with the design system.
void prepare(QQmlEngine& engine);

} // namespace lumavert::LensModule
