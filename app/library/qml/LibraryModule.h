#pragma once

class QQmlEngine;

namespace lumavert::LibraryModule {

inline constexpr const char* draftsPageUrl = "qrc:/qt/qml/Lumavert/Library/DraftsPage.qml";
inline constexpr const char* dictionaryPageUrl = "qrc:/qt/qml/Lumavert/Library/DictionaryPage.qml";
inline constexpr const char* weekPanelUrl = "qrc:/qt/qml/Lumavert/Library/DictationWeekPanel.qml";
inline constexpr const char* snippetsPageUrl = "qrc:/qt/qml/Lumavert/Library/SnippetsPage.qml";
inline constexpr const char* historyPageUrl = "qrc:/qt/qml/Lumavert/Library/HistoryPage.qml";
inline constexpr const char* insightsPageUrl = "qrc:/qt/qml/Lumavert/Library/InsightsPage.qml";

// Makes Lumavert.Library and the design system importable in `engine`.
void prepare(QQmlEngine& engine);

} // namespace lumavert::LibraryModule
