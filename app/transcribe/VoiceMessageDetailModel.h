#pragma once

#include "app/meetings/ImportQueue.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingStore.h"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <memory>

namespace lumavert {

class Clock;
class FileManager;
class MeetingPageActions;
class TranscribeAudio;
class TranscribeWork;
class TranscriptExportFiles;
class TranscriptPlayer;
class VoiceTranscript;

// The detail page of a voice message: its title and facts, its state while it is transcribed
// or after it failed, and once ready its player, timed transcript, translate and summarize
// actions, summary, translations and replies, with the header's copy, export and More menu.
// Every change goes through the services; the page shows the record handed in again by
// setMeeting. Main thread.
class VoiceMessageDetailModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString meetingId READ meetingId CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY meetingChanged)
    Q_PROPERTY(QString metaLine READ metaLine NOTIFY meetingChanged)
    // "recording", "processing", "ready" or "failed".
    Q_PROPERTY(QString status READ status NOTIFY meetingChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY meetingChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY meetingChanged)
    // The import stage while transcribing.
    Q_PROPERTY(QString progressText READ progressText NOTIFY meetingChanged)
    Q_PROPERTY(bool audioRemoved READ audioRemoved NOTIFY meetingChanged)
    Q_PROPERTY(QObject* player READ player CONSTANT)
    Q_PROPERTY(QObject* transcript READ transcript CONSTANT)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(QString copyTitle READ copyTitle NOTIFY copiedChanged)
    Q_PROPERTY(QString copySymbol READ copySymbol NOTIFY copiedChanged)
    // [{title, format}] in the export list's order.
    Q_PROPERTY(QVariantList exportFormats READ exportFormats CONSTANT)
    // The action row.
    Q_PROPERTY(bool translating READ translating NOTIFY workChanged)
    Q_PROPERTY(QString translateTitle READ translateTitle NOTIFY workChanged)
    // [{tag, name}]
    Q_PROPERTY(QVariantList suggestedLanguages READ suggestedLanguages NOTIFY workChanged)
    Q_PROPERTY(QVariantList allLanguages READ allLanguages CONSTANT)
    Q_PROPERTY(bool summarizeShown READ summarizeShown NOTIFY meetingChanged)
    Q_PROPERTY(bool summarizing READ summarizing NOTIFY workChanged)
    Q_PROPERTY(QString summarizeTitle READ summarizeTitle NOTIFY workChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY workChanged)
    // The sections: {label, text, rightToLeft} or empty; per translation also its language.
    Q_PROPERTY(QVariantMap summary READ summary NOTIFY meetingChanged)
    Q_PROPERTY(QVariantList translations READ translations NOTIFY meetingChanged)
    // [{caption, text, rightToLeft}]
    Q_PROPERTY(QVariantList replies READ replies NOTIFY meetingChanged)
    // The rename alert and the two confirmations.
    Q_PROPERTY(bool renaming READ renaming WRITE setRenaming NOTIFY dialogsChanged)
    Q_PROPERTY(QString newTitle READ newTitle WRITE setNewTitle NOTIFY dialogsChanged)
    Q_PROPERTY(bool confirmDelete READ confirmDelete WRITE setConfirmDelete NOTIFY dialogsChanged)
    Q_PROPERTY(bool confirmDeleteAudio READ confirmDeleteAudio WRITE setConfirmDeleteAudio NOTIFY
            dialogsChanged)

public:
    static constexpr std::chrono::milliseconds copiedLength { 1500 };
    static constexpr double summarizeAfterSeconds = 60;

    struct Services
    {
        std::shared_ptr<MeetingStore> store;
        // Renames, deletes and queues again the way the meeting controller does.
        MeetingPageActions* actions = nullptr;
        Clock* clock = nullptr;
        // None: no import stage.
        ImportQueue* imports = nullptr;
        // None: nothing is translated or summarized.
        TranscribeWork* work = nullptr;
        // None: no kept audio to save or delete.
        std::shared_ptr<TranscribeAudio> audio;
        // None: nothing is exported.
        TranscriptExportFiles* exports = nullptr;
        // None: the original is never shown.
        std::shared_ptr<FileManager> files;
        // The page's player; none: no audio.
        TranscriptPlayer* player = nullptr;
    };

    VoiceMessageDetailModel(Meeting meeting, Services services, QObject* parent = nullptr);
    ~VoiceMessageDetailModel() override;

    const Meeting& meeting() const { return m_meeting; }
    // The record as stored again, or the queue's stage moved; the page's own state stays.
    void setMeeting(const Meeting& meeting, bool force = false);

    QString meetingId() const;
    QString title() const { return m_meeting.displayTitle(); }
    QString metaLine() const;
    QString status() const;
    bool ready() const { return m_meeting.status.value == Meeting::Status::Case::ready; }
    QString failure() const;
    QString progressText() const;
    bool audioRemoved() const { return m_meeting.audioRemoved.value_or(false); }
    QObject* player() const;
    QObject* transcript() const;
    VoiceTranscript& timedTranscript() const { return *m_transcript; }
    bool copied() const { return m_copied; }
    QString copyTitle() const;
    QString copySymbol() const;
    QVariantList exportFormats() const;
    bool translating() const;
    QString translateTitle() const;
    QVariantList suggestedLanguages() const;
    QVariantList allLanguages() const;
    bool summarizeShown() const;
    bool summarizing() const;
    QString summarizeTitle() const;
    QString problem() const;
    QVariantMap summary() const;
    QVariantList translations() const;
    QVariantList replies() const;
    bool renaming() const { return m_renaming; }
    void setRenaming(bool on);
    QString newTitle() const { return m_newTitle; }
    void setNewTitle(const QString& title);
    bool confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool on);
    bool confirmDeleteAudio() const { return m_confirmDeleteAudio; }
    void setConfirmDeleteAudio(bool on);

    // The More menu as it stands now (files are looked for again): [{title, action,
    // destructive}], a divider being the action "separator".
    Q_INVOKABLE QVariantList moreMenu() const;
    static QString metaLine(const Meeting& meeting, const QLocale& locale);
    static QString replyCaption(const Meeting::SavedReply& reply, const QLocale& locale);
    // A section's heading: the title, then " · " and the subtitle when there is one.
    static QString sectionLabel(const QString& title, const QString& subtitle);

    Q_INVOKABLE void copyText();
    Q_INVOKABLE void copyToPasteboard(const QString& text);
    Q_INVOKABLE void beginRename();
    Q_INVOKABLE void commitRename();
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void exportAs(const QString& format);
    Q_INVOKABLE void translate(const QString& tag);
    Q_INVOKABLE void summarize();
    Q_INVOKABLE void showOriginal();
    Q_INVOKABLE void saveAudio();
    Q_INVOKABLE void deleteItem();
    Q_INVOKABLE void deleteAudio();
    Q_INVOKABLE void removeTranslation(const QString& language);
    void refreshSentenceStarts();
    Q_INVOKABLE void back();

signals:
    void meetingChanged();
    void copiedChanged();
    void workChanged();
    void dialogsChanged();
    void backRequested();

private:
    QCoro::Task<> endCopiedLater();
    // The user's own file, when it still exists.
    std::optional<QString> originalFile() const;

    Meeting m_meeting;
    Services m_services;
    QPointer<TranscriptPlayer> m_player;
    VoiceTranscript* m_transcript;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_copied = false;
    bool m_renaming = false;
    QString m_newTitle;
    bool m_confirmDelete = false;
    bool m_confirmDeleteAudio = false;
};

} // namespace lumavert
