#pragma once

#include "app/dictation/DictationController.h"
#include "platform/KeySynthesizer.h"

#include <QPointer>

#include <memory>

namespace lumavert {

class AudioSurroundings;
class DictationHistory;
class DictationShortcuts;
class DraftAwareInserter;
class InsertionCoordinator;
class KeyEvents;
class LandingMemory;
class LocalTextTargets;
class LastPaste;
class MeetingCalendar;
class MeetingCardController;
class ImportQueue;
class MeetingController;
class MeetingDetector;
class ControllerNotepadSource;
class MeetingNotepad;
class MeetingNotesPanel;
class NotepadSummaryModel;
class NotepadTranscriptModel;
class MyNotesDocuments;
class PreviousApp;
class SettingNotices;
class UserActivity;
class VoiceEntries;
class PillNews;
class WarmEnginePool;

// The composition root: the Linux backend of every seam, and the long-lived services the
// controllers are built over. The only application file that names a Linux backend; every
// other one is handed an interface, a factory or a service from here.
class AppServices final
{
public:
    AppServices();
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // Everything this build has a Linux backend for.
    static void installBackends();
    // The desktop portal as the source of the desktop's appearance; after the backends, as
    // the theme reads the user's defaults.
    static void installDesktopAppearance();

    // The process's synthetic keyboard, shared by dictation and the writing tools.
    std::shared_ptr<KeySynthesizer> keys();

    // The dictation controller's options with every service not given built over the real
    // backends: the key tap, the network, the Gemini client and transcription, finishing,
    // snippets, the context gatherer, insertion, the history store and the warm microphone.
    DictationController::Options dictation(DictationController::Options given);
    // Warms the microphone whenever the controller's talk key is ready, when its capture came
    // from here.
    void warmWhenReady(DictationController& dictation);
    // The history beside the controller, over the controller's services: it starts with the
    // controller, takes its deletions and rate limits, and hands its notices to the pill. It
    // ends with the controller.
    DictationHistory& keepHistory(DictationController& dictation);
    // Null before keepHistory and after its controller ended.
    DictationHistory* history() const;
    // News in the controller's quiet pill: celebrations, the weekly report, learned words. It
    // ends with the controller.
    PillNews& tellNews(DictationController& dictation);
    // The global shortcuts beside the talk key, over the controller's recorder (the process's
    // when none was given); bound when the controller starts, they end with it.
    DictationShortcuts& bindShortcuts(DictationController& dictation);
    // The companion windows' voice entries and the agent key's tip; they end with the
    // controller.
    VoiceEntries& voiceEntries(DictationController& dictation);
    // The microphone switcher and the music quieter around each of the controller's
    // dictations; they end with it.
    AudioSurroundings& surroundAudio(DictationController& dictation);
    // What each of the controller's landings leaves behind: the undo the pill offers, the
    // words the correction watcher learns. It answers the controller and ends with it.
    LandingMemory& keepLandings(DictationController& dictation);
    // The last dictation pasted again, for the tray and the shortcut; it answers the
    // controller and ends with it.
    LastPaste& pasteAgain(DictationController& dictation);
    // The notices the settings leave, in the controller's pill; they end with it.
    SettingNotices& tellSettingChanges(DictationController& dictation);
    // The insertion dictation() built, which asks this application's own fields first; null
    // when the options brought their own.
    DraftAwareInserter* draftAwareInserter() const { return m_draftAware.get(); }
    // The insertion road into other applications dictation() built, and the key events it was
    // given; null when the options brought their own.
    InsertionCoordinator* insertionCoordinator() const { return m_insertion.get(); }
    std::shared_ptr<InsertionCoordinator> sharedInsertionCoordinator() const { return m_insertion; }
    std::shared_ptr<KeyEvents> keyEvents() const { return m_keyEvents; }
    std::shared_ptr<MeetingCalendar> meetingCalendar() const { return m_calendar; }

    // The application's own text fields that the dictation inserter tries first; before
    // dictation().
    void setLocalTextTargets(LocalTextTargets* targets) { m_localTargets = targets; }
    // The application's one tracker of where the user came from; before pasteAgain().
    void setPreviousApp(PreviousApp* previous) { m_previousApp = previous; }

    // The meeting controller and the call detector, made once and installed for the pill's
    // news; before the dictation controller. Stand-ins are installed again when this goes.
    MeetingController& meetings(Clock& clock);
    // Null before meetings().
    MeetingController* meetingController() const { return m_meetings.get(); }
    MeetingDetector* meetingDetector() const { return m_detector.get(); }
    MeetingCardController* meetingCard() const { return m_card.get(); }
    // Made with the meeting controller; null before meetings().
    ImportQueue* importQueue() const { return m_imports.get(); }
    // The notepad beside the call and the notes documents it shares with the Meetings page;
    // made by meetings(), null before.
    MeetingNotesPanel* notesPanel() const { return m_notesPanel.get(); }
    MeetingNotepad* notepad() const { return m_notepad.get(); }
    // The notepad's transcript tab, null until the notepad first shows.
    NotepadTranscriptModel* notepadTranscript() const { return m_notepadTranscript.get(); }
    MyNotesDocuments* myNotes() const { return m_myNotes.get(); }

private:
    void makeNotepad(Clock& clock);

    std::shared_ptr<DraftAwareInserter> m_draftAware;
    std::shared_ptr<InsertionCoordinator> m_insertion;
    // One count of the user's keys and clicks, for the insertion and the undo of a paste.
    std::shared_ptr<UserActivity> m_activity;
    std::shared_ptr<KeyEvents> m_keyEvents;
    LocalTextTargets* m_localTargets = nullptr;
    PreviousApp* m_previousApp = nullptr;
    std::shared_ptr<KeySynthesizer> m_keys;
    // The warm microphone engines of the capture this root made.
    std::unique_ptr<WarmEnginePool> m_warmEngines;
    QPointer<DictationHistory> m_history;
    std::shared_ptr<MeetingCalendar> m_calendar;
    std::shared_ptr<ImportQueue> m_imports;
    std::shared_ptr<MeetingController> m_meetings;
    std::shared_ptr<MeetingDetector> m_detector;
    std::shared_ptr<MeetingCardController> m_card;
    std::shared_ptr<MyNotesDocuments> m_myNotes;
    std::unique_ptr<ControllerNotepadSource> m_notepadSource;
    std::unique_ptr<NotepadTranscriptModel> m_notepadTranscript;
    std::unique_ptr<NotepadSummaryModel> m_notepadSummary;
    std::unique_ptr<MeetingNotepad> m_notepad;
    std::unique_ptr<MeetingNotesPanel> m_notesPanel;
};

} // namespace lumavert
