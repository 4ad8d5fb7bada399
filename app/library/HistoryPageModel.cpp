#include "app/library/HistoryPageModel.h"

#include "app/library/AgentHistoryRow.h"
#include "app/ui/TalkKeyState.h"

#include "base/HandOver.h"
#include "base/Text.h"
#include "base/TranscriptDiff.h"
#include "core/cloud/PcmAudioFile.h"
#include "core/finishing/ContextHintsStore.h"
#include "core/foundation/DictionaryStore.h"
#include "core/foundation/SettingsStore.h"
#include "core/history/HistoryRecall.h"
#include "core/history/HistoryStore.h"
#include "core/history/HistoryWhy.h"
#include "core/history/PrivacyReceipt.h"
#include "core/history/SentItem.h"
#include "core/history/SessionMeta.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>
#include <QThreadPool>

#include <algorithm>
#include <coroutine>

namespace lumavert {

namespace {

const QString privacyNoteKey = QStringLiteral("historyPrivacyNoteDismissed");
const QString sectionKey = QStringLiteral("feedFilter");

class StoreSource final : public HistorySource
{
public:
    explicit StoreSource(std::shared_ptr<HistoryStore> store)
        : m_store(std::move(store))
    {
    }

    std::optional<std::vector<DictationRecord>> records(
        const std::optional<QString>& search, int limit) override
    {
        return m_store->findVisibleRecords(search, limit);
    }
    std::vector<ActivitySample> samples() override { return ActivitySample::load(*m_store); }
    bool remove(const QString& id) override { return m_store->deleteRecord(id, true); }
    HotkeyKey hotkeyKey() override { return SettingsStore().hotkeyKey(); }
    qint64 audioRetentionDays() override { return SettingsStore().audioRetentionDays(); }

private:
    std::shared_ptr<HistoryStore> m_store;
};

class PooledJobs final : public HistoryJobs
{
public:
    void start(std::unique_ptr<QRunnable> job) override
    {
        // The pool deletes a job once it has run.
        job->setAutoDelete(true);
        QThreadPool::globalInstance()->start(job.release());
    }
};

bool isPunctuationOrSpace(QChar c)
{
    return c.isSpace() || c.isPunct() || c.isSymbol();
}

QString trimmedKey(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isPunctuationOrSpace(text[start]))
        ++start;
    while (end > start && isPunctuationOrSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start).toLower();
}

} // namespace

std::unique_ptr<HistorySource> makeStoreHistorySource(std::shared_ptr<HistoryStore> store)
{
    return std::make_unique<StoreSource>(std::move(store));
}

std::unique_ptr<HistoryJobs> makePooledHistoryJobs()
{
    return std::make_unique<PooledJobs>();
}

// MARK: player

HistoryAudioPlayer::HistoryAudioPlayer(
    std::shared_ptr<AudioPlayer> output, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_output(std::move(output))
    , m_clock(clock)
{
}

HistoryAudioPlayer::~HistoryAudioPlayer()
{
    m_ticks.cancel();
    if (!m_playingId.isEmpty())
        m_output->stop();
}

void HistoryAudioPlayer::toggle(const QString& id, const QString& folder)
{
    if (!m_playingId.isEmpty() && m_playingId == id) {
        stop();
        return;
    }
    stop();
    auto file = PcmAudioFile::open(QDir(folder).filePath(QStringLiteral("audio.caf")));
    if (!file || file->channels() <= 0 || file->sampleRate() <= 0)
        return;
    auto sound = std::make_shared<AudioPlayer::Sound>();
    sound->sampleRate = int(file->sampleRate());
    sound->channels = file->channels();
    sound->samples.resize(qsizetype(file->length() * file->channels() * 2));
    auto read = file->read(reinterpret_cast<qint16*>(sound->samples.data()), file->length());
    if (!read)
        return;
    sound->samples.resize(qsizetype(*read * file->channels() * 2));
    if (!m_output->play(sound, 0))
        return;
    m_sound = sound;
    m_playingId = id;
    m_length = double(*read) / sound->sampleRate;
    m_elapsed = 0;
    emit playingChanged();
    emit tick();
    CancelToken token;
    m_ticks = token;
    ticking(token);
}

void HistoryAudioPlayer::stop()
{
    m_ticks.cancel();
    if (m_playingId.isEmpty())
        return;
    m_output->stop();
    m_playingId.clear();
    m_sound.reset();
    m_elapsed = 0;
    emit playingChanged();
    emit tick();
}

void HistoryAudioPlayer::seek(double seconds)
{
    if (m_playingId.isEmpty() || !m_sound)
        return;
    const double to = std::clamp(seconds, 0.0, m_length);
    if (!m_output->play(m_sound, to)) {
        stop();
        return;
    }
    m_elapsed = to;
    emit tick();
}

QCoro::Task<> HistoryAudioPlayer::ticking(CancelToken token)
{
    QPointer<HistoryAudioPlayer> self(this);
    Clock& clock = m_clock;
    while (co_await clock.sleep(tickInterval, token) && self && !token.isCancelled()) {
        if (!self->m_output->isPlaying()) {
            self->stop();
            co_return;
        }
        self->m_elapsed = std::min(self->m_output->position(), self->m_length);
        emit self->tick();
    }
}

// MARK: rows

HistoryRows::HistoryRows(QObject* parent)
    : KeyedListModel(roles(), parent)
{
}

QList<QByteArray> HistoryRows::roles()
{
    return { "text", "textEmpty", "failureLine", "appName", "appBundleId", "statusWord",
        "statusAccented", "summary", "time", "rightToLeft", "hasAudio", "retryPhase", "canRetry",
        "canPaste", "rawText", "dayLabel", "firstInDay", "lastInDay", "agent", "duration", "hasCut",
        "cloudRetry" };
}

// MARK: page

HistoryPageModel::HistoryPageModel(Services services, QObject* parent)
    : QObject(parent)
    , m_source(std::move(services.source))
    , m_jobs(services.jobs ? std::move(services.jobs) : makePooledHistoryJobs())
    , m_defaults(services.defaults ? services.defaults : UserDefaults::standard())
    , m_languages(services.languages ? services.languages : LanguageIdentifier::current())
    , m_clock(services.clock ? *services.clock : Clock::system())
    , m_rows(new HistoryRows(this))
    , m_player(new HistoryAudioPlayer(
          services.output ? services.output : AudioPlayer::current(), m_clock, this))
{
    m_section = HistoryTexts::sectionFromRaw(m_defaults->string(sectionKey).value_or(QString()));
    m_blockedHints = ContextHintsStore::blocked();
    connect(m_player, &HistoryAudioPlayer::playingChanged, this, &HistoryPageModel::rebuildRows);
    // The page names the key to hold, or what to do while none is heard.
    connect(&TalkKeyState::shared(), &TalkKeyState::changed, this, &HistoryPageModel::viewChanged);
    // At most one entry is open, an agent entry or a dictation.
    connect(this, &HistoryPageModel::expandedChanged, this, [this] {
        for (auto it = m_agentRows.cbegin(); it != m_agentRows.cend(); ++it)
            it.value()->setExpanded(it.key() == m_expandedId);
    });
}

HistoryPageModel::~HistoryPageModel()
{
    *m_alive = false;
    m_search.cancel();
    m_reload.cancel();
}

void HistoryPageModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    if (m_visible) {
        m_search.cancel();
        CancelToken token;
        m_search = token;
        searchLater(token);
    }
}

void HistoryPageModel::setFilter(const QString& raw)
{
    const auto filter = HistoryTexts::filterFromRaw(raw);
    if (!filter || *filter == m_filter)
        return;
    m_filter = *filter;
    rebuildRows();
    emit viewChanged();
}

void HistoryPageModel::setSection(const QString& raw)
{
    if (!m_expandedId.isEmpty()) {
        m_expandedId.clear();
        emit expandedChanged();
    }
    const HistorySection section = HistoryTexts::sectionFromRaw(raw);
    m_defaults->set(sectionKey, HistoryTexts::rawValue(section));
    if (section == m_section)
        return;
    m_section = section;
    rebuildRows();
    emit viewChanged();
}

bool HistoryPageModel::emptyHistory() const
{
    return m_records.empty() && m_query.isEmpty() && m_filter == HistoryFilter::all;
}

int HistoryPageModel::failedCount() const
{
    return int(std::count_if(m_records.begin(), m_records.end(), HistoryTexts::isFailedTake));
}

QVariantMap HistoryPageModel::texts() const
{
    const int failed = failedCount();
    const auto empty = HistoryTexts::filteredEmpty(m_query, m_filter, m_audioRetentionDays);
    const TalkKeyWords words = TalkKeyState::shared().words(m_hotkey);
    return {
        { QStringLiteral("hotkeyName"), HistoryTexts::hotkeyName(m_hotkey) },
        { QStringLiteral("talkKeyUnavailable"), words.unavailable },
        { QStringLiteral("keyPromptShown"), words.namesKey() },
        { QStringLiteral("keyPromptVerb"), words.promptVerb() },
        { QStringLiteral("keyPromptRest"), words.promptRest() },
        { QStringLiteral("wholePrompt"), words.wholePrompt() },
        { QStringLiteral("subtitle"), words.pageLine() },
        { QStringLiteral("retentionSummary"),
            QStringLiteral("Stays on this computer · ")
                + HistoryTexts::retentionSummary(m_audioRetentionDays) },
        { QStringLiteral("retentionDetail"), HistoryTexts::retentionDetail(m_audioRetentionDays) },
        { QStringLiteral("banner"), HistoryTexts::banner(failed) },
        { QStringLiteral("discardTitle"), HistoryTexts::discardTitle(failed) },
        { QStringLiteral("discardAction"), HistoryTexts::discardAction(failed) },
        { QStringLiteral("capNotice"), HistoryTexts::capNotice(loadLimit) },
        { QStringLiteral("emptySymbol"), empty.symbol },
        { QStringLiteral("emptyTitle"), empty.title },
        { QStringLiteral("emptyMessage"), empty.message },
        { QStringLiteral("clearSearch"), !m_query.trimmed().isEmpty() },
        { QStringLiteral("showAll"), m_filter != HistoryFilter::all },
        { QStringLiteral("filterLabel"), HistoryTexts::filterLabel(failed) },
        { QStringLiteral("failedItem"), HistoryTexts::failedItem(failed) },
        { QStringLiteral("shownCount"), m_rows->count() },
        { QStringLiteral("unavailable"), unavailableText },
    };
}

bool HistoryPageModel::privacyNoteShown() const
{
    return !m_defaults->boolean(privacyNoteKey).value_or(false) && !emptyHistory();
}

void HistoryPageModel::setPasteTarget(const std::optional<QString>& name)
{
    if (name == m_pasteTarget)
        return;
    m_pasteTarget = name;
    rebuildRows();
    emit pasteTargetChanged();
}

std::optional<DictationRecord> HistoryPageModel::record(const QString& id) const
{
    const auto found = std::find_if(
        m_records.begin(), m_records.end(), [&](const auto& r) { return r.id == id; });
    if (found == m_records.end())
        return std::nullopt;
    return *found;
}

QString HistoryPageModel::retryPhase(const QString& id) const
{
    return m_retryPhases.value(id);
}

void HistoryPageModel::shown()
{
    m_visible = true;
    if (m_jump) {
        const QString jump = *std::exchange(m_jump, std::nullopt);
        if (jump != m_query) {
            m_query = jump;
            emit queryChanged();
        }
    }
    m_search.cancel();
    CancelToken token;
    m_search = token;
    searchLater(token);
}

void HistoryPageModel::hidden()
{
    m_visible = false;
    m_search.cancel();
    m_player->stop();
}

void HistoryPageModel::jumpTo(const QString& query)
{
    if (!m_visible) {
        m_jump = query;
        return;
    }
    setQuery(query);
}

void HistoryPageModel::historyChanged()
{
    // The week's samples cover the whole history, so any write makes them old.
    ++m_samplesEpoch;
    m_samples.reset();
    m_reload.cancel();
    CancelToken token;
    m_reload = token;
    reloadLater(token);
}

void HistoryPageModel::settingChanged(const QString& key)
{
    if (key == QLatin1String("audioRetentionDays") || key == QLatin1String("hotkeyKey"))
        requestLoad();
}

QCoro::Task<> HistoryPageModel::searchLater(CancelToken token)
{
    QPointer<HistoryPageModel> self(this);
    if (!m_query.isEmpty()) {
        Clock& clock = m_clock;
        co_await clock.sleep(typingDelay, token);
    }
    if (self && !token.isCancelled())
        self->requestLoad();
}

QCoro::Task<> HistoryPageModel::reloadLater(CancelToken token)
{
    QPointer<HistoryPageModel> self(this);
    Clock& clock = m_clock;
    if (co_await clock.sleep(changeDelay, token) && self && !token.isCancelled())
        self->requestLoad();
}

QCoro::Task<> HistoryPageModel::after(std::chrono::milliseconds delay,
    void (HistoryPageModel::*then)(const QString&), QString argument)
{
    QPointer<HistoryPageModel> self(this);
    Clock& clock = m_clock;
    co_await clock.sleep(delay);
    if (self)
        (self->*then)(argument);
}

std::optional<QString> HistoryPageModel::usualLanguageOf(
    const std::vector<DictationRecord>& records, const HistoryWhy::Recognizer& recognizer)
{
    QStringList firstTexts;
    for (size_t i = 0; i < records.size() && i < usualLanguageSample; ++i) {
        const QString text = records[i].text();
        if (!text.isEmpty())
            firstTexts << text;
    }
    return HistoryWhy::dominantLanguage(firstTexts, recognizer);
}

QString HistoryPageModel::languageName(const QString& text)
{
    // Asked by each row as it comes on screen; the answers are kept for a few pages' worth.
    if (!m_recognizer || ++m_languageAsks > 4 * loadLimit) {
        m_recognizer = HistoryWhy::remembering(m_languages);
        m_languageAsks = 0;
    }
    const auto tag = HistoryWhy::detect(text, m_usualLanguage, m_recognizer);
    return tag ? tag->name : QString();
}

void HistoryPageModel::requestLoad()
{
    const int generation = ++m_generation;
    const int epoch = m_samplesEpoch;
    const std::optional<QString> search
        = m_query.isEmpty() ? std::nullopt : std::optional<QString>(m_query);
    auto samples = m_samples;
    std::weak_ptr<HistorySource> source = m_source;
    QPointer<HistoryPageModel> self(this);
    const QDateTime now = m_clock.now();
    if (!m_loadRecognizer)
        m_loadRecognizer = HistoryWhy::remembering(m_languages);
    const HistoryWhy::Recognizer langs = m_loadRecognizer;
    m_jobs->start(std::unique_ptr<QRunnable>(QRunnable::create([self, source, search, samples,
                                                                   generation, epoch, now, langs] {
        auto reader = source.lock();
        if (!reader)
            return;
        Loaded loaded;
        loaded.records = reader->records(search, loadLimit);
        if (loaded.records) {
            for (const DictationRecord& record : *loaded.records)
                if (QFileInfo::exists(QDir(record.folder).filePath(QStringLiteral("audio.caf"))))
                    loaded.audioIDs.insert(record.id);
            loaded.usualLanguage = usualLanguageOf(*loaded.records, langs);
        }
        loaded.samples = samples
            ? samples
            : std::make_shared<const std::vector<ActivitySample>>(reader->samples());
        loaded.hotkey = reader->hotkeyKey();
        loaded.audioRetentionDays = reader->audioRetentionDays();
        loaded.now = now;
        postTo(self, [self, generation, epoch, loaded = std::move(loaded)]() mutable {
            if (self)
                self->apply(generation, epoch, std::move(loaded));
        });
    })));
}

void HistoryPageModel::apply(int generation, int samplesEpoch, Loaded loaded)
{
    if (generation != m_generation)
        return;
    if (samplesEpoch == m_samplesEpoch)
        m_samples = loaded.samples;
    m_loaded = true;
    m_unavailable = !loaded.records.has_value();
    m_records = std::move(loaded.records).value_or(std::vector<DictationRecord> {});
    m_audioIDs = std::move(loaded.audioIDs);
    m_hotkey = loaded.hotkey;
    m_audioRetentionDays = loaded.audioRetentionDays;
    m_now = loaded.now;
    m_usualLanguage = std::move(loaded.usualLanguage);
    settleRetries();
    rebuildRows();
    emit dataChanged();
    emit viewChanged();
}

void HistoryPageModel::settleRetries()
{
    const QStringList ids = m_retryPhases.keys();
    for (const QString& id : ids) {
        if (m_retryPhases.value(id) != QLatin1String("working"))
            continue;
        const auto snapshot = m_retrySnapshots.constFind(id);
        const auto now = record(id);
        if (snapshot == m_retrySnapshots.constEnd() || !now)
            continue;
        if (*now == *snapshot)
            continue;
        if (!now->text().isEmpty()) {
            m_retryPhases.insert(id, QStringLiteral("done"));
            after(retryDoneHold, &HistoryPageModel::clearRetry, id);
        } else {
            clearRetry(id);
        }
    }
}

void HistoryPageModel::clearRetry(const QString& id)
{
    if (m_retryPhases.remove(id) + m_retrySnapshots.remove(id) == 0)
        return;
    rebuildRows();
}

void HistoryPageModel::clearRetryIfWorking(const QString& id)
{
    if (m_retryPhases.value(id) == QLatin1String("working"))
        clearRetry(id);
}

std::vector<DictationRecord> HistoryPageModel::shownRecords() const
{
    std::vector<DictationRecord> shown;
    for (const DictationRecord& record : m_records) {
        const bool agent = HistoryTexts::isAgentEntry(record);
        if ((m_section == HistorySection::dictations && agent)
            || (m_section == HistorySection::agent && !agent))
            continue;
        if (m_section != HistorySection::agent) {
            if (m_filter == HistoryFilter::failed && !HistoryTexts::isFailedTake(record)
                && !m_retryPhases.contains(record.id))
                continue;
            if (m_filter == HistoryFilter::withAudio && !m_audioIDs.contains(record.id))
                continue;
        }
        shown.push_back(record);
    }
    return shown;
}

void HistoryPageModel::rebuildRows()
{
    const std::vector<DictationRecord> shown = shownRecords();
    std::vector<KeyedListModel::Row> rows;
    rows.reserve(shown.size());
    const QLocale locale;
    const QString shortTime = Text::shortTimeFormat(locale);
    // Formatting dates is the slow part of a row; a load spans few days.
    QHash<QDate, QString> dayLabels;
    for (size_t i = 0; i < shown.size(); ++i) {
        const DictationRecord& r = shown[i];
        const QDate day = r.startedAt.toLocalTime().date();
        const auto dayLabel = [&](const QDate& date) {
            auto found = dayLabels.constFind(date);
            if (found == dayLabels.constEnd())
                found = dayLabels.insert(date, HistoryTexts::dayLabel(date, m_now));
            return *found;
        };
        const bool first = i == 0 || shown[i - 1].startedAt.toLocalTime().date() != day;
        const bool last
            = i + 1 == shown.size() || shown[i + 1].startedAt.toLocalTime().date() != day;
        const QString text = r.text();
        const bool hasAudio = m_audioIDs.contains(r.id);
        const auto word = HistoryTexts::statusWord(r, m_now);
        const bool hasCut = r.rawTranscript && r.cleanedTranscript
            && *r.rawTranscript != *r.cleanedTranscript && !text.isEmpty();
        // Typed offline on the computer: its kept audio can still go to the cloud.
        const bool cloudRetry = r.onDeviceModel.has_value() && hasAudio;
        rows.push_back({ r.id,
            { text, text.isEmpty(), HistoryTexts::failureLine(r, hasAudio),
                r.targetAppName.value_or(QString()), r.targetAppBundleID.value_or(QString()),
                word ? word->word : QString(), word && word->accented, HistoryTexts::summaryLine(r),
                locale.toString(r.startedAt.toLocalTime().time(), shortTime),
                HistoryTexts::isRightToLeft(text), hasAudio, m_retryPhases.value(r.id),
                (HistoryTexts::isFailedTake(r) && (hasAudio || r.rawTranscript)) || cloudRetry,
                m_pasteTarget.has_value() && HistoryRecall::isRecallable(r),
                r.rawTranscript.value_or(QString()), dayLabel(day), first, last,
                HistoryTexts::isAgentEntry(r), r.durationSeconds.value_or(0), hasCut,
                cloudRetry } });
    }
    updateAgentRows(shown);
    m_rows->apply(std::move(rows));
}

// Rows of entries no longer listed go; those still listed take their record as it now is.
void HistoryPageModel::updateAgentRows(const std::vector<DictationRecord>& shown)
{
    QHash<QString, const DictationRecord*> listed;
    for (const DictationRecord& r : shown)
        if (m_agentRows.contains(r.id))
            listed.insert(r.id, &r);
    for (auto it = m_agentRows.begin(); it != m_agentRows.end();) {
        const auto found = listed.constFind(it.key());
        if (found == listed.constEnd()) {
            // A view may still hold it until its delegate goes.
            it.value()->deleteLater();
            it = m_agentRows.erase(it);
            continue;
        }
        if (it.value()->record() != **found)
            it.value()->setRecord(**found);
        ++it;
    }
}

QObject* HistoryPageModel::agentRow(const QString& id)
{
    if (AgentHistoryRow* kept = m_agentRows.value(id))
        return kept;
    const auto found = record(id);
    if (!found || !HistoryTexts::isAgentEntry(*found))
        return nullptr;
    auto* row = new AgentHistoryRow(this);
    connect(row, &AgentHistoryRow::copyRequested, this, &HistoryPageModel::copyRequested);
    row->setRecord(*found);
    row->setExpanded(m_expandedId == id);
    connect(row, &AgentHistoryRow::deleteRequested, this, [this, id] { remove(id); });
    m_agentRows.insert(id, row);
    return row;
}

void HistoryPageModel::toggleExpanded(const QString& id)
{
    m_expandedId = m_expandedId == id ? QString() : id;
    emit expandedChanged();
}

void HistoryPageModel::retry(const QString& id)
{
    if (m_retryPhases.contains(id))
        return;
    const auto found = record(id);
    if (!found)
        return;
    m_retryPhases.insert(id, QStringLiteral("working"));
    m_retrySnapshots.insert(id, *found);
    rebuildRows();
    emit retryRequested(id);
    after(retryTimeout, &HistoryPageModel::clearRetryIfWorking, id);
}

void HistoryPageModel::remove(const QString& id)
{
    const auto at = std::find_if(
        m_records.begin(), m_records.end(), [&](const auto& r) { return r.id == id; });
    if (at == m_records.end())
        return;
    if (m_player->playingId() == id)
        m_player->stop();
    const DictationRecord removed = *at;
    const auto index = at - m_records.begin();
    m_records.erase(at);
    rebuildRows();
    emit viewChanged();
    if (m_source->remove(id))
        return;
    // The row is still stored: show it again, where it was, and say so.
    m_records.insert(
        m_records.begin() + std::min<std::ptrdiff_t>(index, m_records.size()), removed);
    rebuildRows();
    emit viewChanged();
    showToast(deleteFailedText);
}

void HistoryPageModel::discardFailed()
{
    QSet<QString> ids;
    for (const DictationRecord& r : m_records)
        if (HistoryTexts::isFailedTake(r) && !m_retryPhases.contains(r.id))
            ids.insert(r.id);
    if (ids.contains(m_player->playingId()))
        m_player->stop();
    std::vector<DictationRecord> kept;
    std::vector<std::pair<size_t, DictationRecord>> gone;
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (ids.contains(m_records[i].id))
            gone.emplace_back(i, m_records[i]);
        else
            kept.push_back(m_records[i]);
    }
    m_records = std::move(kept);
    rebuildRows();
    emit viewChanged();
    bool failed = false;
    for (const auto& [index, r] : gone) {
        if (m_source->remove(r.id))
            continue;
        failed = true;
        m_records.insert(m_records.begin() + std::min(index, m_records.size()), r);
    }
    if (failed) {
        rebuildRows();
        emit viewChanged();
        showToast(deleteFailedText);
    }
}

void HistoryPageModel::openDictionaryPrompt(const QString& id)
{
    m_dictionaryRecord = record(id);
    emit dictionaryPromptChanged();
}

void HistoryPageModel::commitDictionaryTerm(const QString& term)
{
    const QString t = term.trimmed();
    m_dictionaryRecord.reset();
    emit dictionaryPromptChanged();
    if (t.isEmpty())
        return;
    if (DictionaryStore::add(t)) {
        showToast(QStringLiteral("Added “") + t + QStringLiteral("” to your Dictionary"));
    } else if (QStringView(t).toUcs4().size() <= 60) {
        showToast(QStringLiteral("“") + t + QStringLiteral("” is already in your Dictionary"));
    } else {
        showToast(QStringLiteral("Keep Dictionary words under 60 characters"));
    }
}

void HistoryPageModel::cancelDictionaryPrompt()
{
    m_dictionaryRecord.reset();
    emit dictionaryPromptChanged();
}

void HistoryPageModel::dismissPrivacyNote()
{
    m_defaults->set(privacyNoteKey, true);
    emit viewChanged();
}

void HistoryPageModel::openPrivacySettings()
{
    emit privacySettingsRequested();
}

void HistoryPageModel::paste(const QString& id)
{
    if (const auto found = record(id))
        emit pasteRequested(found->text());
}

void HistoryPageModel::copy(const QString& id, bool spoken)
{
    const auto found = record(id);
    if (!found)
        return;
    if (!spoken) {
        emit copyRequested(found->text());
        return;
    }
    const QVariantMap more = details(id);
    const QString said = more.value(QStringLiteral("spokenBeforeTranslation")).toString();
    emit copyRequested(said.isEmpty() ? found->rawTranscript.value_or(QString()) : said);
}

void HistoryPageModel::togglePlay(const QString& id)
{
    if (const auto found = record(id))
        m_player->toggle(id, found->folder);
}

QVariantMap HistoryPageModel::details(const QString& id)
{
    if (const auto cached = m_details.constFind(id); cached != m_details.constEnd())
        return *cached;
    const auto found = record(id);
    if (!found)
        return {};
    QVariantMap result;
    const auto meta = SessionMeta::read(found->folder);
    if (meta) {
        QSet<QString> learned;
        for (const DictionaryEntry& entry : DictionaryStore::entries())
            if (entry.isLearned())
                learned.insert(Text::lowercased(entry.term));
        result.insert(QStringLiteral("why"), HistoryWhy::lines(*meta, learned));
        const bool translated = meta->translation == QStringLiteral("done");
        if (translated)
            result.insert(QStringLiteral("translated"), true);
        // A text that was translated or organised reads unlike what was said; a finishing that
        // failed left the spoken text as it was.
        const QString finishing = meta->finishing.value_or(QString());
        const bool finished
            = finishing != QStringLiteral("failed") && finishing != QStringLiteral("timeout");
        if (meta->spokenTranscript && finished
            && (translated || finishing.contains(QStringLiteral("organize"))))
            result.insert(QStringLiteral("spokenBeforeTranslation"), *meta->spokenTranscript);
        // The heard side of each rule: a respelled word, not one the clean-up cut.
        QStringList respelled;
        for (const QString& rule : meta->appliedRules.value_or(QStringList())) {
            const qsizetype arrow = rule.indexOf(QStringLiteral(" → "));
            respelled << Text::lowercased(arrow < 0 ? rule : rule.left(arrow));
        }
        result.insert(QStringLiteral("respelled"), respelled);
    }
    const PrivacyReceipt::AudioKept kept = m_audioIDs.contains(id)
        ? (m_audioRetentionDays == 0
                ? PrivacyReceipt::AudioKept::untilDeleted()
                : PrivacyReceipt::AudioKept::forDays(int(m_audioRetentionDays)))
        : (m_audioRetentionDays < 0 ? PrivacyReceipt::AudioKept::notKept()
                                    : PrivacyReceipt::AudioKept::deleted());
    const auto lines
        = PrivacyReceipt::lines(meta ? meta->sent : std::optional<DictationReceipt>(), kept);
    QStringList hints;
    if (meta && meta->sent)
        for (const SentItem& item : meta->sent->items)
            hints << item.hints.value_or(QStringList());
    hints.removeDuplicates();
    std::sort(hints.begin(), hints.end());
    result.insert(QStringLiteral("hints"), hints);
    result.insert(QStringLiteral("sent"), lines.sent);
    result.insert(QStringLiteral("kept"), lines.kept);
    result.insert(
        QStringLiteral("timing"), HistoryTexts::timingLine(*found, m_audioIDs.contains(id)));
    result.insert(QStringLiteral("spokenRightToLeft"),
        HistoryTexts::isRightToLeft(found->rawTranscript.value_or(QString())));
    if (const auto error = HistoryTexts::fullErrorMessage(*found))
        result.insert(QStringLiteral("fullError"), *error);
    m_details.insert(id, result);
    return result;
}

QVariantMap HistoryPageModel::reloadDetails(const QString& id)
{
    m_details.remove(id);
    return details(id);
}

bool HistoryPageModel::hintBlocked(const QString& term) const
{
    return m_blockedHints.contains(term, Qt::CaseInsensitive);
}

void HistoryPageModel::toggleHint(const QString& term)
{
    if (hintBlocked(term))
        ContextHintsStore::unblock(term);
    else
        ContextHintsStore::block(term);
    m_blockedHints = ContextHintsStore::blocked();
    emit blockedHintsChanged();
}

QVariantList HistoryPageModel::cutSegments(const QString& id)
{
    const auto found = record(id);
    if (!found || !found->rawTranscript || !found->cleanedTranscript
        || *found->rawTranscript == *found->cleanedTranscript)
        return {};
    const QString code = found->errorCode.value_or(QString());
    for (const char* skip :
        { "voice_edit", "voice_edit_failed", "voice_edit_unchanged", "snippet" })
        if (code == QLatin1String(skip))
            return {};
    const QVariantMap more = details(id);
    if (more.value(QStringLiteral("translated")).toBool()
        || more.contains(QStringLiteral("spokenBeforeTranslation")))
        return {};
    const QStringList respelledList = more.value(QStringLiteral("respelled")).toStringList();
    const QSet<QString> respelled(respelledList.begin(), respelledList.end());
    QVariantList segments;
    bool anyCut = false;
    for (const TranscriptDiff::Segment& segment :
        TranscriptDiff::segments(*found->rawTranscript, *found->cleanedTranscript)) {
        const QString key = trimmedKey(segment.text);
        const bool cut = segment.isCut && !key.isEmpty();
        anyCut = anyCut || cut;
        segments << QVariantMap { { QStringLiteral("text"), segment.text },
            { QStringLiteral("cut"), cut },
            { QStringLiteral("respelled"), cut && respelled.contains(key) } };
    }
    return anyCut ? segments : QVariantList();
}

QStringList HistoryPageModel::dataSheetSections() const
{
    const QString product = QStringLiteral("Lumavert");
    const QString through = QStringLiteral("through the desktop's accessibility interface");
    return {
        QStringLiteral("Dictation"),
        QStringLiteral("Your audio goes to Google Gemini on your own key — streamed while you "
                       "speak, or uploaded when you let go (sometimes both, if streaming "
                       "stumbles). Your Dictionary words ride along. With a language set in Write "
                       "in, or Organize or Polished on, the finished text goes to Gemini once "
                       "more. Ask ")
            + product
            + QStringLiteral(" (your talk key with Ctrl) sends what you said and what's on screen "
                             "around it. Each dictation's details in Dictation list exactly what "
                             "it sent. Very short or silent holds may stream a moment of audio "
                             "and leave no entry."),
        QStringLiteral("Spelling hints"),
        QStringLiteral("When you dictate, the window's title and the text before your cursor are "
                       "read on your computer; so are today's meeting attendees (with your "
                       "calendar on) and an open code project's file names. Only names and terms "
                       "from them are sent, as a short word list for spelling — never the text, "
                       "never from password managers, password fields or a terminal's history. "
                       "Each dictation's receipt lists them, kept a week; turn it off in "
                       "Settings › Advanced."),
        QStringLiteral("Writing tools"),
        QStringLiteral("The text you selected goes to Gemini. Explain and Reply also send the "
                       "text on screen around it, read ")
            + through + QStringLiteral(" — never a screenshot."),
        QStringLiteral("Ask ") + product,
        QStringLiteral("When you hold your talk key with Ctrl, what you say, any selected text, "
                       "the text around your cursor and the conversation in the window you're in "
                       "go to Gemini, read ")
            + through
            + QStringLiteral(" — never a screenshot, never from password managers or a terminal. "
                             "Questions are answered with Google Search on your key. Your talk "
                             "key alone never sends any of this."),
        QStringLiteral("Meetings"),
        QStringLiteral("Both sides of the call (your microphone and the call's audio) are "
                       "recorded on your computer. Every few minutes during the meeting, that "
                       "part of the audio is sent to Google Gemini on your key for the "
                       "transcript; the notes, “What did I miss?”, follow-up emails and Ask send "
                       "the transcript text. Lumavert keeps nothing on a server; what Google may "
                       "keep depends on your key's terms (on the free tier, Google may use it to "
                       "improve its models). With your calendar on, attendees' names are sent to "
                       "help label who said what."),
        QStringLiteral("Files you transcribe"),
        QStringLiteral("A voice message, recording or video you open in Lumavert is sent to "
                       "Google Gemini on your own key, a few minutes of audio at a time; "
                       "translating, summarizing or writing a reply sends the transcript text. "
                       "Nothing is sent until you open a file. A transcript file from another app "
                       "stays on your computer until its notes are written."),
        QStringLiteral("Lumavert account"),
        QStringLiteral("When you use Lumavert's servers instead of your own key, the audio, the "
                       "app's identifier, any selected text and your account go to Lumavert, "
                       "which passes the request to its model provider."),
        QStringLiteral("Never"),
        QStringLiteral("No screenshots. No analytics or usage tracking. Update checks send only "
                       "the app's version. Your dictations and recordings stay on this computer, "
                       "for as long as your retention setting says."),
    };
}

bool HistoryPageModel::showCutText(QQuickTextDocument* target, const QString& id)
{
    if (!target || !target->textDocument())
        return false;
    QTextDocument* document = target->textDocument();
    document->clear();
    const QVariantList segments = cutSegments(id);
    QTextCursor cursor(document);
    QTextCharFormat kept;
    for (const QVariant& item : segments) {
        const QVariantMap segment = item.toMap();
        QTextCharFormat format = kept;
        if (segment.value(QStringLiteral("cut")).toBool()
            && !segment.value(QStringLiteral("respelled")).toBool()) {
            format.setFontStrikeOut(true);
            format.setProperty(QTextFormat::UserProperty, true);
        }
        // Plain text with formats: nothing of the transcript is read as markup.
        cursor.insertText(segment.value(QStringLiteral("text")).toString(), format);
    }
    return !segments.isEmpty();
}

void HistoryPageModel::showToast(const QString& message)
{
    m_toast = message;
    emit toastChanged();
    after(toastHold, &HistoryPageModel::hideToast, message);
}

void HistoryPageModel::hideToast(const QString& message)
{
    if (m_toast == message) {
        m_toast.clear();
        emit toastChanged();
    }
}

} // namespace lumavert
