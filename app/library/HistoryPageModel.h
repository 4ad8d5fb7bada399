#pragma once

#include "app/library/HistoryTexts.h"
#include "app/ui/KeyedListModel.h"
#include "base/CancelToken.h"
#include "core/foundation/HotkeyKey.h"
#include "core/history/DictationRecord.h"
#include "core/history/HistoryWhy.h"
#include "core/insights/ActivitySample.h"
#include "platform/AudioPlayer.h"
#include "platform/Clock.h"
#include "platform/LanguageIdentifier.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRunnable>
#include <QSet>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QQuickTextDocument;

namespace lumavert {

class AgentHistoryRow;
class HistoryStore;
class UserDefaults;

// What the History page reads and deletes. Any thread.
class HistorySource
{
public:
    virtual ~HistorySource() = default;
    // Newest first; nothing when the history could not be read.
    virtual std::optional<std::vector<DictationRecord>> records(
        const std::optional<QString>& search, int limit)
        = 0;
    virtual std::vector<ActivitySample> samples() = 0;
    // The row, then its session folder; false when the row could not be deleted.
    virtual bool remove(const QString& id) = 0;
    virtual HotkeyKey hotkeyKey() = 0;
    virtual qint64 audioRetentionDays() = 0;
};

// The source over the history store and the settings.
std::unique_ptr<HistorySource> makeStoreHistorySource(std::shared_ptr<HistoryStore> store);

// Where a load's work runs: off the main thread in the application, by hand in tests.
class HistoryJobs
{
public:
    virtual ~HistoryJobs() = default;
    virtual void start(std::unique_ptr<QRunnable> job) = 0;
};
std::unique_ptr<HistoryJobs> makePooledHistoryJobs();

// The page's one player: the kept "audio.caf" of a dictation, with its position ticked 30 times
// a second while it plays. Main thread.
class HistoryAudioPlayer final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString playingId READ playingId NOTIFY playingChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY tick)
    Q_PROPERTY(double length READ length NOTIFY playingChanged)

public:
    static constexpr std::chrono::milliseconds tickInterval { 33 };

    HistoryAudioPlayer(
        std::shared_ptr<AudioPlayer> output, Clock& clock, QObject* parent = nullptr);
    ~HistoryAudioPlayer() override;

    QString playingId() const { return m_playingId; }
    double elapsed() const { return m_elapsed; }
    double length() const { return m_length; }

    // Stops this record when it plays, else plays its folder's "audio.caf".
    void toggle(const QString& id, const QString& folder);
    Q_INVOKABLE void stop();
    // Moves the playing record to `seconds`.
    Q_INVOKABLE void seek(double seconds);

signals:
    void playingChanged();
    void tick();

private:
    QCoro::Task<> ticking(CancelToken token);

    std::shared_ptr<AudioPlayer> m_output;
    Clock& m_clock;
    std::shared_ptr<const AudioPlayer::Sound> m_sound;
    QString m_playingId;
    double m_elapsed = 0;
    double m_length = 0;
    CancelToken m_ticks;
};

// The rows the History page shows, by record id.
class HistoryRows final : public KeyedListModel
{
    Q_OBJECT

public:
    explicit HistoryRows(QObject* parent = nullptr);
    static QList<QByteArray> roles();
};

// The History page: loads the newest visible records off the main thread (only the newest
// request's result is applied), reloads on the store's and two settings' notifications, cuts
// the records into the shown rows by section and filter, and carries out the page's actions.
// Main thread.
class HistoryPageModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loaded READ loaded NOTIFY dataChanged)
    Q_PROPERTY(bool unavailable READ unavailable NOTIFY dataChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY viewChanged)
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY viewChanged)
    Q_PROPERTY(QObject* rows READ rows CONSTANT)
    Q_PROPERTY(QObject* player READ player CONSTANT)
    Q_PROPERTY(bool emptyHistory READ emptyHistory NOTIFY viewChanged)
    Q_PROPERTY(int failedCount READ failedCount NOTIFY viewChanged)
    Q_PROPERTY(bool capped READ capped NOTIFY dataChanged)
    Q_PROPERTY(int limit READ limit CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY viewChanged)
    Q_PROPERTY(bool privacyNoteShown READ privacyNoteShown NOTIFY viewChanged)
    Q_PROPERTY(QString expandedId READ expandedId NOTIFY expandedChanged)
    Q_PROPERTY(QString toast READ toast NOTIFY toastChanged)
    Q_PROPERTY(QString pasteTarget READ pasteTarget NOTIFY pasteTargetChanged)
    Q_PROPERTY(bool dictionaryPromptOpen READ dictionaryPromptOpen NOTIFY dictionaryPromptChanged)
    Q_PROPERTY(QStringList blockedHints READ blockedHints NOTIFY blockedHintsChanged)
    Q_PROPERTY(QString usualLanguage READ usualLanguageCode NOTIFY dataChanged)

public:
    static constexpr int loadLimit = 500;
    static constexpr size_t usualLanguageSample = 100;
    static constexpr std::chrono::milliseconds typingDelay { 120 };
    static constexpr std::chrono::milliseconds changeDelay { 250 };
    static constexpr std::chrono::milliseconds retryTimeout { 45'000 };
    static constexpr std::chrono::milliseconds retryDoneHold { 1200 };
    static constexpr std::chrono::milliseconds toastHold { 2000 };
    static inline const QString deleteFailedText
        = QStringLiteral("Couldn't delete this dictation.");
    static inline const QString unavailableText = QStringLiteral("Your dictations are unavailable");

    struct Services
    {
        std::shared_ptr<HistorySource> source;
        std::unique_ptr<HistoryJobs> jobs;
        std::shared_ptr<UserDefaults> defaults;
        std::shared_ptr<AudioPlayer> output;
        Clock* clock = nullptr;
        // The platform's identifier when absent.
        std::shared_ptr<LanguageIdentifier> languages;
    };

    explicit HistoryPageModel(Services services, QObject* parent = nullptr);
    ~HistoryPageModel() override;

    bool loaded() const { return m_loaded; }
    bool unavailable() const { return m_unavailable; }
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    QString filter() const { return HistoryTexts::rawValue(m_filter); }
    void setFilter(const QString& raw);
    QString section() const { return HistoryTexts::rawValue(m_section); }
    void setSection(const QString& raw);
    HistoryRows* rows() const { return m_rows; }
    HistoryAudioPlayer* player() const { return m_player; }
    bool emptyHistory() const;
    int failedCount() const;
    bool capped() const { return int(m_records.size()) >= loadLimit; }
    int limit() const { return loadLimit; }
    QVariantMap texts() const;
    bool privacyNoteShown() const;
    QString expandedId() const { return m_expandedId; }
    QString toast() const { return m_toast; }
    QString pasteTarget() const { return m_pasteTarget.value_or(QString()); }
    void setPasteTarget(const std::optional<QString>& name);
    bool dictionaryPromptOpen() const { return m_dictionaryRecord.has_value(); }
    // The spelling hints the user switched off, as read when the page was made and after each
    // switch here.
    QStringList blockedHints() const { return m_blockedHints; }
    Q_INVOKABLE bool hintBlocked(const QString& term) const;
    // Stops a hint being sent again, or lets a stopped one be sent.
    Q_INVOKABLE void toggleHint(const QString& term);
    // The language most of the first loaded records are in; rows in it carry no language chip.
    std::optional<QString> usualLanguage() const { return m_usualLanguage; }
    QString usualLanguageCode() const { return m_usualLanguage.value_or(QString()); }
    // The name of the language of a row's text when it is not the usual one, else empty.
    Q_INVOKABLE QString languageName(const QString& text);

    const std::vector<DictationRecord>& records() const { return m_records; }
    std::optional<DictationRecord> record(const QString& id) const;
    QString retryPhase(const QString& id) const;
    // How many loads were asked for; for tests.
    int requestedLoads() const { return m_generation; }

    // The page came on screen (takes a waiting jump) or left it (stops playback).
    Q_INVOKABLE void shown();
    Q_INVOKABLE void hidden();
    // A search another part of the application opens the page at; taken when shown.
    void jumpTo(const QString& query);
    // The store changed; one reload after a burst.
    void historyChanged();
    // A setting changed: reloads for the two that change the page's texts.
    void settingChanged(const QString& key);

    Q_INVOKABLE void toggleExpanded(const QString& id);
    Q_INVOKABLE void retry(const QString& id);
    Q_INVOKABLE void remove(const QString& id);
    // Every failed take, but those under retry.
    Q_INVOKABLE void discardFailed();
    Q_INVOKABLE void openDictionaryPrompt(const QString& id);
    Q_INVOKABLE void commitDictionaryTerm(const QString& term);
    Q_INVOKABLE void cancelDictionaryPrompt();
    Q_INVOKABLE void dismissPrivacyNote();
    Q_INVOKABLE void openPrivacySettings();
    Q_INVOKABLE void paste(const QString& id);
    Q_INVOKABLE void copy(const QString& id, bool spoken);
    Q_INVOKABLE void togglePlay(const QString& id);
    // The voice agent's row of a listed agent entry, kept while it is listed and expanded with
    // the page's expanded row; null for any other entry.
    Q_INVOKABLE QObject* agentRow(const QString& id);
    // What the expanded row shows, read from the session record; empty until read.
    Q_INVOKABLE QVariantMap details(const QString& id);
    // The details read again from the record's files, as a row opening shows them.
    Q_INVOKABLE QVariantMap reloadDetails(const QString& id);
    // The spoken text with what the finished text cut, as segments: {text, cut, respelled}; a
    // respelled cut is a word a spelling rule replaced.
    Q_INVOKABLE QVariantList cutSegments(const QString& id);
    // Titles and bodies, in turn.
    Q_INVOKABLE QStringList dataSheetSections() const;
    // Fills `document` with the spoken text, what was cut struck out; false when nothing was.
    Q_INVOKABLE bool showCutText(QQuickTextDocument* document, const QString& id);

    void showToast(const QString& message);

signals:
    void dataChanged();
    void queryChanged();
    void viewChanged();
    void expandedChanged();
    void toastChanged();
    void pasteTargetChanged();
    void dictionaryPromptChanged();
    void blockedHintsChanged();
    void retryRequested(const QString& id);
    void pasteRequested(const QString& text);
    void copyRequested(const QString& text);
    void privacySettingsRequested();
    void detailsReady(const QString& id);

private:
    struct Loaded
    {
        std::optional<std::vector<DictationRecord>> records;
        QSet<QString> audioIDs;
        std::shared_ptr<const std::vector<ActivitySample>> samples;
        HotkeyKey hotkey = HotkeyKey::rightControl;
        qint64 audioRetentionDays = 0;
        QDateTime now;
        std::optional<QString> usualLanguage;
    };

    void requestLoad();
    static std::optional<QString> usualLanguageOf(
        const std::vector<DictationRecord>& records, const HistoryWhy::Recognizer& recognizer);
    void apply(int generation, int samplesEpoch, Loaded loaded);
    void settleRetries();
    void clearRetry(const QString& id);
    void clearRetryIfWorking(const QString& id);
    void hideToast(const QString& message);
    void rebuildRows();
    void updateAgentRows(const std::vector<DictationRecord>& shown);
    std::vector<DictationRecord> shownRecords() const;
    QCoro::Task<> searchLater(CancelToken token);
    QCoro::Task<> reloadLater(CancelToken token);
    // Calls `then` with `argument` after `delay`, unless the model is gone by then.
    QCoro::Task<> after(std::chrono::milliseconds delay,
        void (HistoryPageModel::*then)(const QString&), QString argument);

    std::shared_ptr<HistorySource> m_source;
    std::unique_ptr<HistoryJobs> m_jobs;
    std::shared_ptr<UserDefaults> m_defaults;
    std::shared_ptr<const LanguageIdentifier> m_languages;
    Clock& m_clock;
    HistoryRows* m_rows;
    HistoryAudioPlayer* m_player;

    bool m_loaded = false;
    bool m_unavailable = false;
    bool m_visible = false;
    std::vector<DictationRecord> m_records;
    QSet<QString> m_audioIDs;
    HotkeyKey m_hotkey = HotkeyKey::rightControl;
    qint64 m_audioRetentionDays = 0;
    QDateTime m_now;
    std::optional<QString> m_usualLanguage;
    QStringList m_blockedHints;
    HistoryWhy::Recognizer m_recognizer;
    // Shared by the loads: a search keystroke mostly asks about the texts the last one did.
    HistoryWhy::Recognizer m_loadRecognizer;
    int m_languageAsks = 0;
    std::shared_ptr<const std::vector<ActivitySample>> m_samples;
    int m_samplesEpoch = 0;

    QString m_query;
    HistoryFilter m_filter = HistoryFilter::all;
    HistorySection m_section = HistorySection::all;
    QString m_expandedId;
    QHash<QString, QString> m_retryPhases;
    QHash<QString, DictationRecord> m_retrySnapshots;
    int m_generation = 0;
    std::optional<QString> m_jump;
    CancelToken m_search;
    CancelToken m_reload;
    QString m_toast;
    std::optional<QString> m_pasteTarget;
    std::optional<DictationRecord> m_dictionaryRecord;
    QHash<QString, QVariantMap> m_details;
    QHash<QString, AgentHistoryRow*> m_agentRows;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lumavert
