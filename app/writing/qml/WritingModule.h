#pragma once

class QQmlEngine;

namespace lumavert::WritingModule {

inline constexpr const char* panelViewUrl
    = "qrc:/qt/qml/Lumavert/Writing/WritingToolsPanelView.qml";

// Makes Lumavert.Writing and the design system importable in `engine`.
void prepare(QQmlEngine& engine);

} // namespace lumavert::WritingModule
