#pragma once

class QQmlEngine;

namespace lumavert::MeetingsModule {

inline constexpr const char* meetingsPageUrl = "qrc:/qt/qml/Lumavert/Meetings/MeetingsPage.qml";
inline constexpr const char* meetingCardUrl = "qrc:/qt/qml/Lumavert/Meetings/MeetingCardView.qml";
inline constexpr const char* notepadUrl = "qrc:/qt/qml/Lumavert/Meetings/MeetingNotepadView.qml";

// Makes Lumavert.Meetings and the design system importable in `engine`.
void prepare(QQmlEngine& engine);

} // namespace lumavert::MeetingsModule
