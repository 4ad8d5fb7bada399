#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace lumavert {

class DictationController;
class KeyboardShortcuts;

// The global shortcuts other than the talk key: each is bound once the controller starts and
// routed to the dictation it drives or to the window that owns it.
// Main thread; ends with its controller.
class DictationShortcuts final : public QObject
{
    Q_OBJECT

public:
    static inline const QString quickDraft = QStringLiteral("quickDraft");
    static inline const QString handsFree = QStringLiteral("handsFree");
    static inline const QString meetingNotes = QStringLiteral("meetingNotes");
    static inline const QString transcribeFile = QStringLiteral("transcribeFile");
    static inline const QString pasteLast = QStringLiteral("pasteLast");
    static inline const QString openHistory = QStringLiteral("openHistory");
    static inline const QString openLumavert = QStringLiteral("openLumavert");
    static inline const QString askAI = QStringLiteral("askAI");
    static inline const QString writingTools = QStringLiteral("writingTools");
    static inline const QString readScreenText = QStringLiteral("readScreenText");
    // Every shortcut bound at start, each to handle.
    static const QStringList& names();

    DictationShortcuts(DictationController& dictation, KeyboardShortcuts& shortcuts);

    void handle(const QString& name);

signals:
    void quickDraftToggleRequested();
    // Starting or stopping the meeting notes.
    void meetingNotesRequested(bool start);
    void transcribeFilePanelRequested();
    // The Ask panel, when the shortcut starts no spoken request.
    void askVoiceQuestionRequested();
    // "writingTools" or "readScreenText".
    void writingToolsShortcutPressed(const QString& name);

private:
    void bind();
    // The second press finishes the spoken request the first one began.
    void handleAsk();

    DictationController& m_dictation;
    KeyboardShortcuts& m_shortcuts;
};

} // namespace lumavert
