#pragma once

#include "base/CancelToken.h"
#include "core/meetings/Meeting.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>

class QQuickItem;

namespace lumavert {

class Clock;
class MeetingNotepadSource;
class MyNotesDocument;
class MyNotesDocuments;
class UserDefaults;

// What the notepad panel shows beside a call and after it: the note's title and chips, the
// one-time tip, the three tabs and which one is chosen, the person's own notes of the shown
// meeting, and the footer's stop with its two-click confirmation. It follows the meeting
// controller's published state (handed in by `setState`) and asks for actions by signals;
// the meetings tour drives it by its notifications.
class MeetingNotepad final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    Q_PROPERTY(QString tab READ tab WRITE chooseTab NOTIFY tabChanged)
    Q_PROPERTY(bool hasMeeting READ hasMeeting NOTIFY stateChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY stateChanged)
    Q_PROPERTY(bool inDemo READ inDemo NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(bool titleIsPlaceholder READ titleIsPlaceholder NOTIFY stateChanged)
    Q_PROPERTY(bool titleRightToLeft READ titleRightToLeft NOTIFY stateChanged)
    Q_PROPERTY(QString dateChip READ dateChip NOTIFY stateChanged)
    Q_PROPERTY(QString appChip READ appChip NOTIFY stateChanged)
    Q_PROPERTY(QString splitNote READ splitNote NOTIFY splitNoteChanged)
    Q_PROPERTY(bool tipShown READ tipShown NOTIFY tipChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(bool notesRightToLeft READ notesRightToLeft NOTIFY notesChanged)
    Q_PROPERTY(QString notesNotSaved READ notesNotSaved NOTIFY notesSavedChanged)
    Q_PROPERTY(bool showAnswer READ showAnswer WRITE setShowAnswer NOTIFY showAnswerChanged)
    Q_PROPERTY(bool confirmStop READ confirmStop NOTIFY confirmStopChanged)
    Q_PROPERTY(QString stopText READ stopText NOTIFY confirmStopChanged)
    Q_PROPERTY(QString stopLabel READ stopLabel NOTIFY confirmStopChanged)
    Q_PROPERTY(QString shownMeetingId READ shownMeetingId NOTIFY stateChanged)

public:
    // The tabs' raw values: their titles and the objects of the tour's notifications.
    static inline const QString notesTab = QStringLiteral("My notes");
    static inline const QString transcriptTab = QStringLiteral("Transcript");
    static inline const QString summaryTab = QStringLiteral("Summary");
    static inline const QString tipSeenKey = QStringLiteral("meetingNotepadTipSeen");
    static constexpr const char* showTabNotification = "meetingNotepadShowTab";
    static constexpr const char* setNotesNotification = "meetingNotepadSetNotes";
    static constexpr const char* catchUpNotification = "meetingNotepadCatchUp";
    static constexpr const char* closeAnswerNotification = "meetingNotepadCloseAnswer";
    static constexpr const char* tabChangedNotification = "meetingNotepadTabChanged";
    static constexpr std::chrono::milliseconds stopConfirmLength { 3000 };
    static constexpr std::chrono::milliseconds splitNoteLength { 5000 };

    // The meeting controller's published values the notepad reads.
    struct State
    {
        std::optional<QUuid> recordingID;
        std::optional<QDateTime> recordingSince;
        std::optional<QUuid> lastMeetingID;
        // The record of the shown meeting, when the controller's list holds it.
        std::optional<Meeting> shownMeeting;
        // The call application's name while a call is seen.
        std::optional<QString> liveApp;
        // The tour's demo runs.
        bool demo = false;
        bool operator==(const State&) const = default;
    };

    struct Services
    {
        std::shared_ptr<MyNotesDocuments> notes;
        Clock* clock = nullptr;
        std::shared_ptr<UserDefaults> defaults;
    };

    explicit MeetingNotepad(Services services, QObject* parent = nullptr);
    ~MeetingNotepad() override;

    static std::optional<QString> tabNamed(const QString& raw);

    void setState(State state);
    const State& state() const { return m_state; }
    // What the source says now.
    static State stateOf(const MeetingNotepadSource& source);
    // Follows the source from now on; it must outlive the notepad.
    void follow(MeetingNotepadSource& source);
    // The view came on screen: the notes load, and from now on every change of tab is told.
    void appeared();

    QStringList tabs() const { return { notesTab, transcriptTab, summaryTab }; }
    QString tab() const { return m_tab; }
    // A tab by its raw value; anything else changes nothing.
    void chooseTab(const QString& tab);
    std::optional<QUuid> shownMeetingID() const;
    QString shownMeetingId() const;
    bool hasMeeting() const { return shownMeetingID().has_value(); }
    bool recording() const { return m_state.recordingID.has_value(); }
    bool inDemo() const;
    QString title() const;
    bool titleIsPlaceholder() const;
    bool titleRightToLeft() const;
    QString dateChip() const;
    QString appChip() const { return m_state.liveApp.value_or(QString()); }
    QString splitNote() const { return m_splitNote; }
    bool tipShown() const;
    QString notes() const;
    // What the notes tab says while the shown notes are not on the disk; empty otherwise.
    QString notesNotSaved() const;
    void setNotes(const QString& text);
    bool notesRightToLeft() const;
    std::optional<QUuid> loadedFor() const { return m_loadedFor; }
    bool showAnswer() const { return m_showAnswer; }
    void setShowAnswer(bool show);
    bool confirmStop() const { return m_confirmStop; }
    QString stopText() const;
    QString stopLabel() const;

    // The split button's answer: a notice shown for a while; empty shows nothing.
    void showSplitNote(const QString& note);

    Q_INVOKABLE void split();
    Q_INVOKABLE void openInMeetings();
    Q_INVOKABLE void dismissTip();
    Q_INVOKABLE void openMeetingSettings();
    // The footer's stop: the first click asks, a second within three seconds stops.
    Q_INVOKABLE void pressStop();
    Q_INVOKABLE void catchUp();
    // Escape: the panel gives the keyboard back.
    Q_INVOKABLE void resign();
    // The header buttons' help: the desktop's own tool tip, which reaches past the panel.
    Q_INVOKABLE void showHelp(QQuickItem* anchor, const QString& text);
    Q_INVOKABLE void hideHelp();

signals:
    void tabChanged();
    void stateChanged();
    void splitNoteChanged();
    void tipChanged();
    // The person put the tip away for good.
    void tipDismissed();
    void notesChanged();
    void notesSavedChanged();
    void showAnswerChanged();
    void confirmStopChanged();
    void splitRequested();
    void openInMeetingsRequested(const QUuid& meeting);
    void meetingSettingsRequested();
    void stopRequested();
    void catchUpRequested();
    void resignRequested();

private:
    void loadNotes();
    void setTab(const QString& tab);
    void setConfirmStop(bool on);
    QCoro::Task<> resetStopLater();
    QCoro::Task<> clearSplitNoteLater();

    Services m_services;
    State m_state;
    QString m_tab = transcriptTab;
    bool m_appeared = false;
    std::optional<QUuid> m_loadedFor;
    std::shared_ptr<MyNotesDocument> m_document;
    // Typed while no meeting is shown: kept only in the editor.
    QString m_looseNotes;
    bool m_showAnswer = false;
    bool m_confirmStop = false;
    QString m_splitNote;
    int m_splitNotes = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lumavert
