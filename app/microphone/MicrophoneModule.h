#pragma once

class QQmlEngine;

namespace lumavert::MicrophoneModule {

// Makes the microphone views importable ("import Lumavert.Microphone") with the design system.
void prepare(QQmlEngine& engine);

} // namespace lumavert::MicrophoneModule
