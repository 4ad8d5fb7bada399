#pragma once

#include "app/meetings/ImportQueue.h"
#include "app/meetings/MeetingDetailModel.h"
#include "app/meetings/MeetingLibraryLoader.h"
#include "app/meetings/MeetingPageActions.h"
#include "app/meetings/PageCrossfade.h"
#include "app/meetings/TranscriptPlayback.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingLibrary.h"
#include "core/meetings/MeetingStore.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class AccessibilitySwitch;
class Clock;
class FileDialogs;
class FileManager;
class KeyedListModel;
class MeetingCalendar;
class MeetingSetupCard;
class MyNotesDocuments;
class MeetingTodayCard;
class UserDefaults;

// The Meetings page: the list of past meetings with its search, the cards above it (recorder,
// welcome), the ask field, and which meeting's detail is open.
class MeetingsPageModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* rows READ rows CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool hasMeetings READ hasMeetings NOTIFY listChanged)
    Q_PROPERTY(QString openId READ openId NOTIFY openChanged)
    Q_PROPERTY(QObject* detail READ detail NOTIFY openChanged)
    // The open meeting's player; none while no meeting is open.
    Q_PROPERTY(QObject* player READ player NOTIFY openChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    Q_PROPERTY(double micLevel READ micLevel NOTIFY levelsChanged)
    Q_PROPERTY(double systemLevel READ systemLevel NOTIFY levelsChanged)
    Q_PROPERTY(bool capturingSystemAudio READ capturingSystemAudio NOTIFY levelsChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(bool tourSeen READ tourSeen NOTIFY tourChanged)
    Q_PROPERTY(bool tourRunning READ tourRunning NOTIFY tourChanged)
    Q_PROPERTY(QStringList askHints READ askHints CONSTANT)
    Q_PROPERTY(QObject* chips READ chips CONSTANT)
    Q_PROPERTY(QObject* setupCard READ setupCard CONSTANT)
    // None without a calendar.
    Q_PROPERTY(QObject* todayCard READ todayCard CONSTANT)
    Q_PROPERTY(bool showsChips READ showsChips NOTIFY listChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY listChanged)
    Q_PROPERTY(QStringList folders READ folders NOTIFY listChanged)
    Q_PROPERTY(QString namingId READ namingId NOTIFY namingChanged)
    Q_PROPERTY(QString imported READ imported NOTIFY importedChanged)
    Q_PROPERTY(bool importFailed READ importFailed NOTIFY importedChanged)
    Q_PROPERTY(QString dropNotice READ dropNotice NOTIFY dropNoticeChanged)
    // The library has not been read yet: neither its list nor its empty state shows.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    static inline const QString tourSeenKey = QStringLiteral("meetingTourSeen");

    struct Services
    {
        std::shared_ptr<MeetingStore> store;
        MeetingPageActions* actions = nullptr;
        MeetingImportStarter* importer = nullptr;
        Clock* clock = nullptr;
        std::shared_ptr<UserDefaults> defaults;
        std::shared_ptr<FileDialogs> dialogs;
        QString userName;
        // The last steps of a recording's notes, shown on its row and page; may be none.
        ImportQueue* imports = nullptr;
        // Where copies of dropped data go; empty: "imports" under the data root.
        QString importsFolder = QString();
        // The trust check of the setup card; none counts as off.
        std::shared_ptr<AccessibilitySwitch> accessibility = nullptr;
        // The notes documents the notepad shares; none: each page opens its own.
        MyNotesDocuments* notes = nullptr;
        // What a meeting's page asks with; none: no ask bar.
        MeetingAskModel::Services asks = {};
        // The Today card's events; none: no card.
        std::shared_ptr<MeetingCalendar> calendar = nullptr;
        // Shows an imported recording's original; none: never shown.
        std::shared_ptr<FileManager> files = nullptr;
        // Plays the open meeting's audio; none: nothing plays.
        TranscriptPlaybackMaker* players = nullptr;
        // None: no copy of the audio is offered for deletion.
        MeetingKeptAudio* keptAudio = nullptr;
        // None: a page made again always starts at the list.
        const PageCrossfade* crossfade = nullptr;
    };

    // The chip that narrows the list: a series by its shown name, a folder by its name, or all.
    struct Filter
    {
        enum class Case { series, folder, all };
        Case value = Case::all;
        QString name;
        bool operator==(const Filter&) const = default;
    };

    explicit MeetingsPageModel(Services services, QObject* parent = nullptr);
    ~MeetingsPageModel() override;

    QObject* rows() const;
    KeyedListModel& rowModel() const { return *m_rows; }
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    bool hasMeetings() const { return !listed().empty(); }
    QString openId() const;
    QObject* detail() const { return m_detail.get(); }
    QObject* player() const { return m_detail ? m_player.get() : nullptr; }
    MeetingDetailModel* detailModel() const { return m_detail.get(); }
    bool recording() const { return m_since.has_value(); }
    double micLevel() const { return m_micLevel; }
    double systemLevel() const { return m_systemLevel; }
    bool capturingSystemAudio() const { return m_capturingSystemAudio; }
    QString lastError() const { return m_lastError; }
    bool tourSeen() const;
    bool tourRunning() const { return m_tourRunning; }
    QStringList askHints() const;
    QObject* chips() const;
    QObject* setupCard() const;
    MeetingSetupCard& setupCardModel() const { return *m_setup; }
    QObject* todayCard() const;
    MeetingTodayCard* todayCardModel() const { return m_today; }
    KeyedListModel& chipModel() const { return *m_chips; }
    bool showsChips() const;
    QString emptyText() const;
    QStringList folders() const;
    Filter filter() const { return m_filter; }
    QString namingId() const;
    QString imported() const { return m_imported; }
    // The last notes-app import read nothing: its sentence is a warning, not a count.
    bool importFailed() const;
    QString dropNotice() const { return m_dropNotice; }
    bool loading() const { return m_loading; }
    // The library is being read or searched away from the window's thread; the list shows the
    // last answer meanwhile.
    bool working() const;

    // The controller's state, as it publishes it.
    void setRecording(const std::optional<QDateTime>& since);
    void setLevels(double mic, double system, bool capturingSystemAudio);
    void setLastError(const QString& message);
    void setBusy(const QSet<QUuid>& rewriting, const QSet<QUuid>& reviewing,
        const QSet<QUuid>& writingTopics);
    void setTourRunning(bool running);
    // A request from elsewhere to show a meeting; only a recorded meeting opens.
    void takePendingOpen(const QUuid& id);

    // The running time of the recording, "m:ss" or "h:mm:ss".
    Q_INVOKABLE QString elapsedText() const;
    Q_INVOKABLE void reload();
    // One record changed (or went): only its row changes.
    Q_INVOKABLE void meetingChanged(const QString& id);
    // The page came on screen: the library, unless a meeting was asked for meanwhile.
    Q_INVOKABLE void pageShown();
    Q_INVOKABLE void open(const QString& id);
    Q_INVOKABLE void back();
    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void stopRecording();
    Q_INVOKABLE void startTour();
    Q_INVOKABLE void importGranola();
    Q_INVOKABLE void importTranscripts();
    // True when the question went to the Ask panel (it is not blank).
    Q_INVOKABLE bool ask(const QString& question);
    Q_INVOKABLE void openNotepad();
    Q_INVOKABLE void openMeetingSettings();
    Q_INVOKABLE void openCallAudioSettings();

    // A chip's key: "all", "series:" or "folder:" and the name.
    Q_INVOKABLE void selectChip(const QString& key);
    Q_INVOKABLE QString folderOf(const QString& id) const;
    // The folders a meeting can move to: every folder but its own.
    Q_INVOKABLE QStringList moveTargets(const QString& id) const;
    Q_INVOKABLE void moveToFolder(const QString& id, const QString& folder);
    Q_INVOKABLE void takeOutOfFolder(const QString& id);
    Q_INVOKABLE void startNaming(const QString& id);
    Q_INVOKABLE void cancelNaming();
    Q_INVOKABLE bool folderNameUsable(const QString& name) const;
    // False (the sheet stays) when the name is blank.
    Q_INVOKABLE bool createFolder(const QString& name);
    // Files dropped on the page: local ones go to the import, others are named and refused.
    Q_INVOKABLE void dropUrls(const QList<QUrl>& urls);
    // Media handed over as data, not as a file: copied into the imports folder off the main
    // thread, then imported.
    Q_INVOKABLE void dropData(
        const QByteArray& data, const QString& mimeType, const QString& suggestedName);
    void setFilter(const Filter& filter);

signals:
    void queryChanged();
    void listChanged();
    void openChanged();
    void recordingChanged();
    void levelsChanged();
    void lastErrorChanged();
    void tourChanged();
    void askRequested(const QString& question);
    void tourRequested();
    void notepadRequested();
    void meetingSettingsRequested();
    void callAudioSettingsRequested();
    void namingChanged();
    void importedChanged();
    void dropNoticeChanged();
    // The dropped data reached the imports folder (or could not).
    void dropCopied();
    void loadingChanged();
    void workingChanged();

private:
    // What a row shows of a record without a snippet, made once per reading of the record.
    struct RowText
    {
        QString key;
        QString title;
        QString lead;
        QString subtitle;
    };

    std::vector<const Meeting*> listed() const;
    std::vector<QUuid> listedIds() const;
    std::optional<ImportQueue::Stage> finishingStage(const QUuid& id) const;
    void take(const MeetingLibraryChange& change, bool whole);
    void takeMatches(const QString& query, const std::vector<MeetingLibrary::Match>& matches);
    void search();
    void applyRows();
    void showOpen();
    // The open meeting's record as the store has it now.
    void reopen();
    void move(const QUuid& id, const std::optional<QString>& folder);
    void applyChips();
    QCoro::Task<> chooseGranolaFile();
    void setDropNotice(const QString& notice);

    Services m_services;
    KeyedListModel* m_rows = nullptr;
    KeyedListModel* m_chips = nullptr;
    MeetingSetupCard* m_setup = nullptr;
    MeetingTodayCard* m_today = nullptr;
    Filter m_filter;
    std::optional<QUuid> m_naming;
    QString m_imported;
    QString m_dropNotice;
    // Newest first, as the list shows them: what `MeetingLibrary::listing` keeps of each record.
    std::vector<Meeting> m_meetings;
    QHash<QUuid, RowText> m_rowTexts;
    // None without a store.
    MeetingLibraryLoader* m_loader = nullptr;
    bool m_loading = true;
    QString m_query;
    // The query the rows answer, and its matches with their snippets (none for a blank one).
    QString m_shownQuery;
    std::optional<QHash<QUuid, std::optional<QString>>> m_matches;
    std::optional<QUuid> m_openId;
    bool m_keepOpen = false;
    // Made before the page that plays through it, gone after it.
    std::unique_ptr<TranscriptPlayback> m_player;
    std::unique_ptr<MeetingDetailModel> m_detail;
    std::optional<QDateTime> m_since;
    double m_micLevel = 0;
    double m_systemLevel = 0;
    bool m_capturingSystemAudio = false;
    QString m_lastError;
    bool m_tourRunning = false;
    QSet<QUuid> m_rewriting;
    QSet<QUuid> m_reviewing;
    QSet<QUuid> m_writingTopics;
};

} // namespace lumavert
