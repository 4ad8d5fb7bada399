#pragma once

#include "app/meetings/ImportQueue.h"
#include "app/meetings/MeetingAskModel.h"
#include "app/meetings/MeetingPageActions.h"
#include "app/meetings/TranscriptPlayback.h"
#include "base/CancelToken.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingStore.h"
#include "core/meetings/MyNotes.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>

#include <chrono>
#include <memory>
#include <optional>

namespace lumavert {

class Clock;
class FileDialogs;
class FileManager;
class KeyedListModel;
class MyNotesDocument;
class MyNotesDocuments;
class SpeakerNamesCard;
class UserDefaults;

// One meeting's page: header, naming, status, and the Summary, Transcript and My notes tabs
// with their edits, copies and exports. Every edit goes to the store or the controller; the
// page shows the record handed in again by setMeeting.
class MeetingDetailModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString meetingId READ meetingId CONSTANT)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY meetingChanged)
    Q_PROPERTY(QString metaLine READ metaLine NOTIFY meetingChanged)
    Q_PROPERTY(QString status READ status NOTIFY meetingChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY meetingChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY meetingChanged)
    // The card with the status line while notes are written; an import shows its stage instead.
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY meetingChanged)
    Q_PROPERTY(bool callAudioMissing READ callAudioMissing NOTIFY meetingChanged)
    Q_PROPERTY(bool showsTabs READ showsTabs NOTIFY meetingChanged)
    Q_PROPERTY(bool canShare READ canShare NOTIFY meetingChanged)
    Q_PROPERTY(bool canAsk READ canAsk NOTIFY meetingChanged)
    Q_PROPERTY(bool speakersReady READ speakersReady NOTIFY namesChanged)
    Q_PROPERTY(bool showsNamesCard READ showsNamesCard NOTIFY namesChanged)
    Q_PROPERTY(QString speakersLine READ speakersLine NOTIFY meetingChanged)
    // Each speaker's label, share of the talk in percent and colour index.
    Q_PROPERTY(QVariantList speakers READ speakers NOTIFY meetingChanged)
    Q_PROPERTY(bool namesFound READ namesFound NOTIFY meetingChanged)
    Q_PROPERTY(QString nameButton READ nameButton NOTIFY meetingChanged)
    Q_PROPERTY(QObject* namesCard READ namesCard NOTIFY namesChanged)
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
    // The Summary tab.
    Q_PROPERTY(QString banner READ banner NOTIFY busyChanged)
    Q_PROPERTY(bool bannerBusy READ bannerBusy NOTIFY busyChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY meetingChanged)
    Q_PROPERTY(QStringList captionsSaving READ captionsSaving NOTIFY meetingChanged)
    Q_PROPERTY(QStringList keyPoints READ keyPoints NOTIFY meetingChanged)
    Q_PROPERTY(QStringList decisions READ decisions NOTIFY meetingChanged)
    Q_PROPERTY(QStringList openQuestions READ openQuestions NOTIFY meetingChanged)
    Q_PROPERTY(QVariantList nextSteps READ nextSteps NOTIFY meetingChanged)
    Q_PROPERTY(QVariantList topics READ topics NOTIFY meetingChanged)
    Q_PROPERTY(bool writingTopics READ writingTopics NOTIFY busyChanged)
    Q_PROPERTY(int myTaskCount READ myTaskCount NOTIFY meetingChanged)
    Q_PROPERTY(QString copyTasksTitle READ copyTasksTitle NOTIFY tasksCopiedChanged)
    // True for a moment after Copy Notes: the share button says so, as its menu has closed.
    Q_PROPERTY(bool notesCopied READ notesCopied NOTIFY notesCopiedChanged)
    // The Transcript tab.
    Q_PROPERTY(QObject* lines READ lines CONSTANT)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY searchChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY meetingChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY meetingChanged)
    Q_PROPERTY(int editingIndex READ editingIndex NOTIFY editingChanged)
    Q_PROPERTY(QString editText READ editText NOTIFY editingChanged)
    Q_PROPERTY(int flash READ flash NOTIFY flashChanged)
    Q_PROPERTY(bool undoOffered READ undoOffered NOTIFY undoChanged)
    Q_PROPERTY(QString renamingSpeaker READ renamingSpeaker NOTIFY renamingChanged)
    Q_PROPERTY(QStringList renameSamples READ renameSamples NOTIFY renamingChanged)
    // A line's time plays from there while the audio is here.
    Q_PROPERTY(bool canPlay READ canPlay NOTIFY playbackChanged)
    // The transcript index of the line being heard; -1: none.
    Q_PROPERTY(int playingLine READ playingLine NOTIFY playbackChanged)
    // An import long enough that the window may be closed while it is transcribed.
    Q_PROPERTY(bool longImport READ longImport NOTIFY meetingChanged)
    // The My notes tab.
    Q_PROPERTY(QString myNotes READ myNotes WRITE setMyNotes NOTIFY myNotesChanged)
    // The header's menus.
    Q_PROPERTY(QVariantList shareFormats READ shareFormats NOTIFY meetingChanged)
    Q_PROPERTY(QVariantList moreMenu READ moreMenu NOTIFY meetingChanged)
    Q_PROPERTY(QString deleteButton READ deleteButton NOTIFY meetingChanged)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY meetingChanged)
    // The ask bar's MeetingAskModel; null without ask services.
    Q_PROPERTY(QObject* ask READ ask CONSTANT)

public:
    static constexpr std::chrono::milliseconds notesSaveDelay { 400 };
    static constexpr std::chrono::milliseconds flashLength { 2400 };
    static constexpr std::chrono::milliseconds undoLength { 10000 };
    static constexpr std::chrono::milliseconds copiedLength { 2000 };
    static inline const QString namesLaterKey = QStringLiteral("speakerNamesLater.");

    struct Services
    {
        std::shared_ptr<MeetingStore> store;
        MeetingPageActions* actions = nullptr;
        Clock* clock = nullptr;
        std::shared_ptr<UserDefaults> defaults;
        std::shared_ptr<FileDialogs> dialogs;
        TranscriptPlayback* player = nullptr;
        QString userName;
        // May be none.
        ImportQueue* imports = nullptr;
        // The notes documents the notepad shares; none: the page opens its own.
        MyNotesDocuments* notes = nullptr;
        // None: the page has no ask bar.
        MeetingAskModel::Services asks = {};
        // None: the original is never shown.
        std::shared_ptr<FileManager> files = nullptr;
        // Where imported copies live; empty: the import queue's folder.
        QString importsFolder = QString();
        // None: no copy of the audio is offered for deletion.
        MeetingKeptAudio* keptAudio = nullptr;
    };

    // What "Show Original in Folder" selects: the user's own file, canonical, when it still
    // exists outside the imports folder; its folder when the path no longer ends in a regular
    // file.
    static std::optional<QString> originalItem(
        const Meeting& meeting, const QString& importsFolder);

    MeetingDetailModel(Meeting meeting, Services services, QObject* parent = nullptr);
    ~MeetingDetailModel() override;

    const Meeting& meeting() const { return m_meeting; }
    // The record as stored again; the page's own state stays.
    // `force`: the record is the same, what is shown of it changed (the queue's stage).
    void setMeeting(const Meeting& meeting, bool force = false);
    // The controller's busy sets for this record.
    void setBusy(bool rewriting, bool reviewing, bool writingTopics);

    QString meetingId() const;
    QString pageTitle() const;
    QString metaLine() const;
    QString status() const;
    QString failure() const;
    QString statusLine() const;
    bool showsProgress() const;
    bool callAudioMissing() const;
    bool showsTabs() const;
    bool canShare() const;
    bool canAsk() const;
    bool speakersReady() const;
    bool showsNamesCard() const;
    QString speakersLine() const;
    QVariantList speakers() const;
    bool namesFound() const;
    QString nameButton() const;
    QObject* namesCard() const;
    QString tab() const { return m_tab; }
    void setTab(const QString& tab);

    QString banner() const;
    bool bannerBusy() const { return m_rewriting || m_reviewing; }
    QString summary() const { return m_meeting.summary; }
    // The captions note's two sentences for this meeting, or none.
    QStringList captionsSaving() const;
    QStringList keyPoints() const { return m_meeting.keyPoints.value_or(QStringList()); }
    QStringList decisions() const { return m_meeting.decisions.value_or(QStringList()); }
    QStringList openQuestions() const { return m_meeting.openQuestions.value_or(QStringList()); }
    QVariantList nextSteps() const;
    QVariantList topics() const;
    bool writingTopics() const { return m_writingTopics; }
    QStringList myTasks() const;
    int myTaskCount() const { return int(myTasks().size()); }
    QString copyTasksTitle() const;
    bool notesCopied() const { return m_notesCopied; }

    QObject* lines() const;
    QString search() const { return m_search; }
    void setSearch(const QString& search);
    QString countText() const;
    int lineCount() const { return int(m_meeting.transcript.size()); }
    bool ready() const;
    int editingIndex() const { return m_editingIndex; }
    QString editText() const { return m_editText; }
    int flash() const { return m_flash; }
    bool undoOffered() const { return m_undoRename.has_value(); }
    QString renamingSpeaker() const { return m_renamingSpeaker; }
    QStringList renameSamples() const;
    bool canPlay() const { return m_services.player->available(); }
    int playingLine() const;
    bool longImport() const;

    QString myNotes() const;
    void setMyNotes(const QString& text);

    QVariantList shareFormats() const;
    QVariantList moreMenu() const;
    QString deleteButton() const;
    QString deleteMessage() const;
    QObject* ask() const { return m_ask.get(); }

    Q_INVOKABLE void rename(const QString& title);
    Q_INVOKABLE void markNamesLater();
    Q_INVOKABLE void editNames();
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void updateNotes();
    Q_INVOKABLE void rewriteNotes(const QString& language);
    Q_INVOKABLE void copyMyTasks();
    Q_INVOKABLE void copyTranscript();
    Q_INVOKABLE void beginEdit(int index);
    Q_INVOKABLE void saveLine(int index, const QString& text);
    Q_INVOKABLE void cancelEdit();
    Q_INVOKABLE void beginRename(const QString& speaker);
    Q_INVOKABLE void cancelRename();
    // From the rename sheet: the name as typed; blank names change nothing.
    Q_INVOKABLE bool commitRename(const QString& name);
    Q_INVOKABLE void revertRename();
    Q_INVOKABLE void jump(double seconds);
    Q_INVOKABLE void play(int index);
    Q_INVOKABLE void copyNotes();
    // A new e-mail of the notes, through the desktop's mail handler.
    Q_INVOKABLE void shareByMail();
    Q_INVOKABLE void exportNotes(const QString& format);
    Q_INVOKABLE void showOriginal();
    Q_INVOKABLE void saveAudio();
    Q_INVOKABLE void deleteMeeting();
    Q_INVOKABLE void deleteAudio();
    // The notes waiting to be saved are written now (leaving the page).
    Q_INVOKABLE void flushNotes();
    Q_INVOKABLE void openSoundSettings();

signals:
    void meetingChanged();
    void namesChanged();
    void tabChanged();
    void busyChanged();
    void searchChanged();
    void editingChanged();
    void flashChanged();
    void undoChanged();
    void renamingChanged();
    void playbackChanged();
    void myNotesChanged();
    void tasksCopiedChanged();
    void notesCopiedChanged();
    // The page shows the line with this index (the view scrolls it into the middle).
    void scrollToLine(int index);
    void backRequested();
    void soundSettingsRequested();
    // An export finished writing (or was refused); the views show nothing of it.
    void exported(bool written);
    // The audio copy was saved (or refused); the views show nothing of it.
    void audioSaved(bool written);

private:
    void refreshLines();
    void refreshStarts();
    void rebuildNamesCard();
    QCoro::Task<> endFlashLater(int index);
    QCoro::Task<> endUndoLater(CancelToken token);
    QCoro::Task<> endCopiedLater(
        bool MeetingDetailModel::*copied, void (MeetingDetailModel::*changed)());
    QCoro::Task<> runExport(QString format);
    QCoro::Task<> runSaveAudio();
    // The app's audio copy of the record, when it is there.
    std::optional<QString> audioCopy() const;

    Meeting m_meeting;
    Services m_services;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    KeyedListModel* m_lines = nullptr;
    // The transcript index of each start handed to the player.
    std::vector<int> m_startLines;
    std::unique_ptr<NoTranscriptPlayback> m_noPlayer;
    std::unique_ptr<SpeakerNamesCard> m_namesCard;
    QString m_tab = QStringLiteral("Summary");
    bool m_rewriting = false;
    bool m_reviewing = false;
    bool m_writingTopics = false;
    bool m_namesLater = false;
    bool m_namesEditing = false;
    QString m_search;
    int m_editingIndex = -1;
    QString m_editText;
    int m_flash = -1;
    std::optional<Meeting> m_undoRename;
    std::optional<CancelToken> m_undoToken;
    QString m_renamingSpeaker;
    bool m_tasksCopied = false;
    bool m_notesCopied = false;
    std::shared_ptr<MyNotesDocument> m_myNotes;
    std::unique_ptr<MeetingAskModel> m_ask;
};

} // namespace lumavert
