#pragma once

class QQmlEngine;

namespace lumavert::TranscribeModule {

inline constexpr const char* transcribePageUrl
    = "qrc:/qt/qml/Lumavert/Transcribe/TranscribePage.qml";
inline constexpr const char* playerBarUrl = "qrc:/qt/qml/Lumavert/Transcribe/PlayerBar.qml";

// Makes Lumavert.Transcribe and the modules it uses importable in `engine`.
void prepare(QQmlEngine& engine);

} // namespace lumavert::TranscribeModule
