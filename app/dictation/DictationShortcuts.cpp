#include "app/dictation/DictationShortcuts.h"

#include "app/dictation/DictationController.h"
#include "app/dictation/KeyboardShortcuts.h"
#include "core/foundation/SettingsStore.h"

namespace lumavert {

const QStringList& DictationShortcuts::names()
{
    static const QStringList names { quickDraft, handsFree, meetingNotes, transcribeFile, pasteLast,
        openHistory, openLumavert, askAI, writingTools, readScreenText };
    return names;
}

DictationShortcuts::DictationShortcuts(DictationController& dictation, KeyboardShortcuts& shortcuts)
    : QObject(&dictation)
    , m_dictation(dictation)
    , m_shortcuts(shortcuts)
{
    connect(&dictation, &DictationController::started, this, &DictationShortcuts::bind);
    // The recorder is shared: it may follow names that are not ours.
    connect(&shortcuts, &KeyboardShortcuts::triggered, this, [this](const QString& name) {
        if (names().contains(name))
            handle(name);
    });
}

void DictationShortcuts::bind()
{
    // The recorder binds each again whenever the user records or clears its combination.
    for (const QString& name : names())
        m_shortcuts.follow(name);
}

void DictationShortcuts::handle(const QString& name)
{
    DictationCoordinator& coordinator = m_dictation.coordinator();
    if (name == quickDraft) {
        emit quickDraftToggleRequested();
    } else if (name == handsFree) {
        if (coordinator.state().kind() == DictationState::Kind::recording)
            coordinator.handle(HotkeyIntent::finalize);
        else
            m_dictation.startHandsFree(SessionPurpose::dictation);
    } else if (name == meetingNotes) {
        emit meetingNotesRequested(!m_dictation.meetingRecording());
        m_dictation.restPillAfterMeeting();
    } else if (name == transcribeFile) {
        emit transcribeFilePanelRequested();
    } else if (name == pasteLast) {
        m_dictation.pasteLast();
    } else if (name == openHistory || name == openLumavert) {
        m_dictation.openMain(MainSection::dictation);
    } else if (name == askAI) {
        handleAsk();
    } else if (name == writingTools || name == readScreenText) {
        emit writingToolsShortcutPressed(name);
    }
}

void DictationShortcuts::handleAsk()
{
    DictationCoordinator& coordinator = m_dictation.coordinator();
    const bool spokenRequest
        = coordinator.isAgent() || coordinator.currentPurpose() == SessionPurpose::ask;
    if (spokenRequest && coordinator.state().kind() == DictationState::Kind::recording) {
        coordinator.handle(HotkeyIntent::finalize);
        return;
    }
    if (m_dictation.apiKey() && SettingsStore().voiceCommands()) {
        m_dictation.startHandsFree(SessionPurpose::agent);
        return;
    }
    // The Ask panel asks by voice, or asks for a key.
    emit askVoiceQuestionRequested();
}

} // namespace lumavert
