#pragma once

#include "app/meetings/ImportQueue.h"
#include "app/meetings/MeetingDetailModel.h"
#include "app/meetings/PageCrossfade.h"
#include "app/transcribe/TranscriptPlayer.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingStore.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class Clock;
class KeyedListModel;
class MeetingPageActions;
class TranscribeNavigator;
class TranscribeStage;
class TranscribeWork;
class TranscriptExportFiles;
class VoiceMessageDetailModel;

// Where the page's files go: the import's open panel and its one operation on paths, both with
// the Transcribe flag.
class TranscribeFiles
{
public:
    virtual ~TranscribeFiles() = default;
    virtual void chooseFiles() = 0;
    virtual void openFiles(const QStringList& paths) = 0;
};

// The application's kept copies of transcribed audio.
class TranscribeKeptAudio
{
public:
    virtual ~TranscribeKeptAudio() = default;
    // Of these, the ready items that still have a kept audio file.
    virtual int itemsWithKeptAudioCount(const std::vector<Meeting>& meetings) = 0;
    // Removes their kept copies; the text stays.
    virtual void purgeKeptAudio(const std::vector<Meeting>& meetings) = 0;
};

// The offer to become the opener of received voice notes.
class TranscribeOpenerOffer
{
public:
    virtual ~TranscribeOpenerOffer() = default;
    virtual bool shouldOfferDefault() = 0;
    // Records that the offer was made before it starts.
    virtual QCoro::Task<void> makeVoiceNoteDefault() = 0;
};

using TranscribeCrossfade = PageCrossfade;

// The Transcribe page: every voice message, recording and transcript of the meeting store,
// newest first, with the page's filter, search, selection, deletion, keep-audio switch, opener
// offer and the item open in detail. Lives as long as the application; a page coming on
// screen starts again from the initial state. Main thread.
class TranscribePageModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* rows READ rows CONSTANT)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QString filter READ filterText NOTIFY filterChanged)
    Q_PROPERTY(QStringList filters READ filters CONSTANT)
    Q_PROPERTY(bool hasItems READ hasItems NOTIFY listChanged)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY listChanged)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY listChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY listChanged)
    Q_PROPERTY(bool selecting READ selecting NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QString selectAllTitle READ selectAllTitle NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)
    Q_PROPERTY(QString deleteSelectedTitle READ deleteSelectedTitle NOTIFY selectionChanged)
    Q_PROPERTY(QString deleteAllTitle READ deleteAllTitle NOTIFY listChanged)
    Q_PROPERTY(bool keepAudio READ keepAudio NOTIFY keepAudioChanged)
    Q_PROPERTY(bool confirmPurge READ confirmPurge NOTIFY confirmPurgeChanged)
    Q_PROPERTY(bool offerDefault READ offerDefault NOTIFY offerDefaultChanged)
    Q_PROPERTY(QString openId READ openId NOTIFY openChanged)
    // The open recording's or transcript's MeetingDetailModel; null for a voice message.
    Q_PROPERTY(QObject* detail READ detail NOTIFY openChanged)
    // The open voice message's VoiceMessageDetailModel.
    Q_PROPERTY(QObject* voiceDetail READ voiceDetail NOTIFY openChanged)
    // The open item's progress stage while the import queue follows it; null without a queue.
    Q_PROPERTY(QObject* stage READ stage NOTIFY openChanged)
    // The open item's waveform levels, for its stage.
    Q_PROPERTY(QVariantList stageBins READ stageBins NOTIFY stageBinsChanged)
    // The open item's finished look is on screen (its tabs): not while it is transcribed, nor
    // while its finish sweeps.
    Q_PROPERTY(bool finishedShown READ finishedShown NOTIFY finishChanged)
    // The open item's import finished on screen: its tabs arrive rather than just show.
    Q_PROPERTY(bool arriving READ arriving NOTIFY finishChanged)
    // The open item's speaker line or naming card may show.
    Q_PROPERTY(bool namesIn READ namesIn NOTIFY finishChanged)
    // The open item's audio; null without a player's services.
    Q_PROPERTY(QObject* player READ player NOTIFY openChanged)
    Q_PROPERTY(QStringList askHints READ askHints CONSTANT)
    // Every record has been read once; until then rows come in batches as they are read.
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    enum class Filter { all, voice, recordings, transcripts };
    static QString rawValue(Filter filter);
    static std::optional<Filter> filterFromRaw(const QString& raw);
    static constexpr double crossfadeRestoreSeconds = 1.5;
    // An import that finishes on screen sweeps its waveform this long before its finished look.
    static constexpr std::chrono::milliseconds finishSweep { 1500 };
    // Its speaker line or naming card comes this long after it finished, 1.1 s after its tabs.
    static constexpr std::chrono::milliseconds namesArrival { 2600 };

    struct Services
    {
        std::shared_ptr<MeetingStore> store;
        // Deletes a record the way the meeting controller does: its import, pipeline, folder
        // and imported copy.
        MeetingPageActions* actions = nullptr;
        // None: no stages.
        ImportQueue* imports = nullptr;
        TranscribeNavigator* navigator = nullptr;
        Clock* clock = nullptr;
        // None: files are neither chosen nor dropped.
        TranscribeFiles* files = nullptr;
        // None: nothing is kept, nothing asked.
        TranscribeKeptAudio* keptAudio = nullptr;
        // None: never offered.
        TranscribeOpenerOffer* opener = nullptr;
        // None: a page always starts at its list.
        const TranscribeCrossfade* crossfade = nullptr;
        // What an open recording's or transcript's detail page is made with; its store,
        // actions, clock and queue are the ones above.
        MeetingDetailModel::Services detail = {};
        // What the open item's player plays through; no audio: no player. Its kept audio is
        // what a voice message's page saves and deletes.
        TranscriptPlayer::Services player = {};
        // A voice message's translate and summarize jobs; none: neither is offered.
        TranscribeWork* work = nullptr;
        // None: nothing is exported from a voice message's page.
        TranscriptExportFiles* exports = nullptr;
    };

    explicit TranscribePageModel(Services services, QObject* parent = nullptr);
    ~TranscribePageModel() override;

    QObject* rows() const;
    KeyedListModel& rowModel() const { return *m_rows; }
    QString search() const { return m_search; }
    void setSearch(const QString& search);
    Filter filter() const { return m_filter; }
    QString filterText() const { return rawValue(m_filter); }
    QStringList filters() const;
    bool hasItems() const { return m_itemCount > 0; }
    int itemCount() const { return m_itemCount; }
    int visibleCount() const { return int(m_visible.size()); }
    QString emptyText() const;
    bool selecting() const { return m_selecting; }
    int selectedCount() const { return int(m_selected.size()); }
    const QSet<QUuid>& selected() const { return m_selected; }
    QString selectAllTitle() const;
    QString selectedText() const;
    QString deleteSelectedTitle() const;
    QString deleteAllTitle() const;
    bool keepAudio() const { return m_keepAudio; }
    bool confirmPurge() const { return m_confirmPurge; }
    bool offerDefault() const { return m_offerDefault; }
    QString openId() const;
    const std::optional<QUuid>& openItem() const { return m_openId; }
    QObject* detail() const;
    QObject* voiceDetail() const;
    QObject* stage() const;
    QVariantList stageBins() const { return m_stageBins; }
    bool finishedShown() const { return m_finishedShown; }
    bool arriving() const { return m_arriving; }
    bool namesIn() const { return m_namesIn; }
    QObject* player() const;
    MeetingDetailModel* detailModel() const { return m_detail.get(); }
    VoiceMessageDetailModel* voiceDetailModel() const { return m_voiceDetail.get(); }
    QStringList askHints() const;
    bool loaded() const { return m_loaded; }
    // A read of every record runs in the background.
    bool reading() const { return m_reading; }

    // The transcription items, newest first, and those that pass the filter and search.
    const std::vector<Meeting>& transcriptionItems() const { return m_items; }
    std::vector<QUuid> visibleIds() const;
    // The page's search rule over one item; an empty query matches everything.
    static bool matches(const Meeting& meeting, const QString& query);

    // The page came on screen: the initial state with the items already read, then any item
    // asked for meanwhile.
    Q_INVOKABLE void pageShown();
    // Reads every record again in the background, in batches; a newer reload overtakes it.
    Q_INVOKABLE void reload();
    // One record changed, came or went: only it is read again.
    void meetingChanged(const QUuid& id);
    Q_INVOKABLE void activate(const QString& id);
    Q_INVOKABLE void toggleSelecting();
    Q_INVOKABLE void selectAllOrNone();
    Q_INVOKABLE void chooseFilter(const QString& raw);
    Q_INVOKABLE void showList();
    void deleteItems(const std::vector<QUuid>& ids);
    Q_INVOKABLE void deleteSelected();
    Q_INVOKABLE void deleteAll();
    Q_INVOKABLE void setKeepAudio(bool on);
    Q_INVOKABLE void purgeKeptAudio();
    Q_INVOKABLE void cancelPurge();
    Q_INVOKABLE void makeDefaultOpener();
    Q_INVOKABLE void dismissDefaultOffer();
    Q_INVOKABLE void chooseFiles();
    // Files dropped on the page: the local ones go to the import as they are.
    Q_INVOKABLE void dropUrls(const QList<QUrl>& urls);
    // True when the question went to the Ask panel (it is not blank).
    Q_INVOKABLE bool ask(const QString& question);
    // A setting-changed notification's object.
    void settingChanged(const QVariant& object);

    // --- The last value the page's open item took, kept across pages.
    static std::optional<QUuid> lastOpenId();
    static void setLastOpenId(const std::optional<QUuid>& id);

signals:
    void searchChanged();
    void filterChanged();
    void listChanged();
    void selectionChanged();
    void keepAudioChanged();
    void confirmPurgeChanged();
    void offerDefaultChanged();
    void openChanged();
    void stageBinsChanged();
    void finishChanged();
    // Before anything is deleted: voice-message playback stops.
    void playbackStopRequested();
    void askRequested(const QString& question);
    void loadedChanged();

private:
    // What each item's row shows of the record alone.
    struct RowTexts
    {
        QString title;
        QString details;
        QString symbol;
        QString kindWord;
        QString excerpt;
        bool rightToLeft = false;
    };
    struct Read
    {
        Meeting meeting;
        RowTexts texts;
    };
    static RowTexts rowTexts(const Meeting& meeting, const QLocale& locale);
    // Reads the batch of `ids` from `from` off the main thread, then the next one.
    void readBatch(quint64 generation, std::shared_ptr<const std::vector<QUuid>> ids, size_t from);
    void takeBatch(const std::vector<QUuid>& asked, std::vector<Read> read);
    void finishRead();
    // Reads these records now, for a user's action or a change notice: what a running read
    // brings of them later is older.
    void readAgain(const std::vector<QUuid>& ids);
    void forget(const QUuid& id);
    void setOpen(const std::optional<QUuid>& id);
    void takePendingOpen();
    void refresh();
    void syncDetail();
    // Ends the open item's page and its player; true when one was open.
    bool closeDetail();
    bool passesFilter(const Meeting& meeting) const;
    static QStringList searchedTexts(const Meeting& meeting);
    void setConfirmPurge(bool on);
    void evaluateOffer();
    QCoro::Task<> runMakeDefault();
    // The open item's status moved from `was` to the one it has now.
    void followStatus(const Meeting& open, Meeting::Status::Case was);
    // The staged finish of the open import, each step for the stage it began on: the sweep,
    // then the finished look; later the speaker line or naming card.
    QCoro::Task<> finishAfterSweep(QPointer<TranscribeStage> stage);
    QCoro::Task<> namesAfterTabs(QPointer<TranscribeStage> stage);
    void setFinish(bool shown, bool arriving, bool namesIn);
    void readStageBins(const Meeting& open);

    Services m_services;
    // The open item's status when last seen (its page's own record may already have moved on).
    Meeting::Status::Case m_openStatus = Meeting::Status::Case::ready;
    QVariantList m_stageBins;
    bool m_finishedShown = true;
    bool m_arriving = false;
    bool m_namesIn = true;
    KeyedListModel* m_rows = nullptr;
    std::vector<Meeting> m_items;
    std::vector<const Meeting*> m_visible;
    // The searched texts of each item, folded once per reading of it.
    QHash<QUuid, QStringList> m_folded;
    QHash<QUuid, RowTexts> m_texts;
    // Each read takes the next number; a batch of an older one is dropped.
    quint64 m_generation = 0;
    bool m_reading = false;
    bool m_loaded = false;
    // Read on the main thread while the read ran, and what the read delivered so far.
    QSet<QUuid> m_settled;
    QSet<QUuid> m_seen;
    QHash<QUuid, QVariantList> m_bins;
    int m_itemCount = 0;
    QString m_search;
    Filter m_filter = Filter::all;
    bool m_selecting = false;
    QSet<QUuid> m_selected;
    bool m_keepAudio = true;
    bool m_confirmPurge = false;
    bool m_offerDefault = false;
    std::optional<QUuid> m_openId;
    // Made before the detail that plays through it, and gone after it.
    std::unique_ptr<TranscriptPlayer> m_player;
    bool m_playerHadAudio = false;
    std::unique_ptr<MeetingDetailModel> m_detail;
    std::unique_ptr<VoiceMessageDetailModel> m_voiceDetail;
    std::unique_ptr<TranscribeStage> m_stage;
    int m_seenShowList = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lumavert
