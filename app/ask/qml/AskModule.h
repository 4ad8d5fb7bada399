#pragma once

class QQmlEngine;

namespace lumavert::AskModule {

inline constexpr const char* panelViewUrl = "qrc:/qt/qml/Lumavert/Ask/AskPanelView.qml";

// Makes Lumavert.Ask and the design system importable in `engine`.
void prepare(QQmlEngine& engine);

} // namespace lumavert::AskModule
