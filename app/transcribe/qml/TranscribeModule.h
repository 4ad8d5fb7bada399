#pragma once

class QQmlEngine;

namespace lumavert::TranscribeModule {

// Makes Lumavert.Transcribe and the modules it uses importable in `engine`.
void prepare(QQmlEngine& engine);

} // namespace lumavert::TranscribeModule
