#include "app/transcribe/TranscribePageModel.h"

#include "app/library/HistoryTexts.h"
#include "app/meetings/MeetingDrops.h"
#include "app/meetings/MeetingPageActions.h"
#include "app/transcribe/TranscribeAudio.h"
#include "app/transcribe/TranscribeNavigator.h"
#include "app/transcribe/TranscribeRows.h"
#include "app/transcribe/TranscribeStage.h"
#include "app/transcribe/VoiceMessageDetailModel.h"
#include "app/ui/KeyedListModel.h"
#include "app/ui/LumavertThemeStore.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "base/Text.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "platform/Clock.h"

#include <QFileInfo>
#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace lumavert {

namespace {

std::optional<QUuid>& lastOpen()
{
    static std::optional<QUuid> value;
    return value;
}

QList<QByteArray> rowRoles()
{
    return { "title", "details", "symbol", "kindWord", "status", "progress", "waveform", "phase",
        "bins", "partsDone", "partsTotal", "excerpt", "rightToLeft", "selected" };
}

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> idFrom(const QString& text)
{
    const QUuid id = QUuid::fromString(text);
    return id.isNull() ? std::nullopt : std::optional(id);
}

QString countText(qsizetype count)
{
    return QString::asprintf("%lld", static_cast<long long>(count));
}

} // namespace

QString TranscribePageModel::rawValue(Filter filter)
{
    switch (filter) {
    case Filter::all:
        return QStringLiteral("All");
    case Filter::voice:
        return QStringLiteral("Voice messages");
    case Filter::recordings:
        return QStringLiteral("Recordings & videos");
    case Filter::transcripts:
        return QStringLiteral("Transcripts");
    }
    return QStringLiteral("All");
}

std::optional<TranscribePageModel::Filter> TranscribePageModel::filterFromRaw(const QString& raw)
{
    for (Filter f : { Filter::all, Filter::voice, Filter::recordings, Filter::transcripts })
        if (rawValue(f) == raw)
            return f;
    return std::nullopt;
}

std::optional<QUuid> TranscribePageModel::lastOpenId()
{
    return lastOpen();
}

void TranscribePageModel::setLastOpenId(const std::optional<QUuid>& id)
{
    lastOpen() = id;
}

TranscribePageModel::TranscribePageModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_rows(new KeyedListModel(rowRoles(), this))
{
    m_keepAudio = SettingsStore().transcribeKeepsAudio();
    // The offer is weighed when the page shows: the default-application lookup reads every
    // desktop file and keeps GIO's caches and watchers for the rest of the run.
    NotificationCenter::defaultCenter().observe(
        SettingsStore::settingChangedName(),
        [self = QPointer(this)](const QVariant& object) {
            if (!self)
                return;
            runOn(self, [self, object] {
                if (self)
                    self->settingChanged(object);
            });
        },
        this);
    if (m_services.imports)
        connect(m_services.imports, &ImportQueue::stagesChanged, this, [this] {
            refresh();
            if (m_detail)
                m_detail->setMeeting(m_detail->meeting(), true);
            if (m_voiceDetail)
                m_voiceDetail->setMeeting(m_voiceDetail->meeting(), true);
        });
    if (m_services.navigator) {
        m_seenShowList = m_services.navigator->showList();
        connect(m_services.navigator, &TranscribeNavigator::pendingOpenChanged, this,
            &TranscribePageModel::takePendingOpen);
        connect(m_services.navigator, &TranscribeNavigator::showListChanged, this, [this] {
            const int now = m_services.navigator->showList();
            if (now > m_seenShowList)
                setOpen(std::nullopt);
            m_seenShowList = now;
        });
    }
    reload();
}

TranscribePageModel::~TranscribePageModel()
{
    *m_alive = false;
}

QObject* TranscribePageModel::rows() const
{
    return m_rows;
}

void TranscribePageModel::setSearch(const QString& search)
{
    if (search == m_search)
        return;
    m_search = search;
    emit searchChanged();
    refresh();
}

QStringList TranscribePageModel::filters() const
{
    return { rawValue(Filter::all), rawValue(Filter::voice), rawValue(Filter::recordings),
        rawValue(Filter::transcripts) };
}

QString TranscribePageModel::emptyText() const
{
    if (!m_search.isEmpty())
        return QStringLiteral("No transcription mentions “") + m_search + QStringLiteral("”.");
    return QStringLiteral("Nothing of this kind yet.");
}

QString TranscribePageModel::selectAllTitle() const
{
    return m_selected.size() == qsizetype(m_visible.size()) ? QStringLiteral("Select None")
                                                            : QStringLiteral("Select All");
}

QString TranscribePageModel::selectedText() const
{
    return countText(m_selected.size()) + QStringLiteral(" selected");
}

QString TranscribePageModel::deleteSelectedTitle() const
{
    if (m_selected.size() == 1)
        return QStringLiteral("Delete this transcription?");
    return QStringLiteral("Delete ") + countText(m_selected.size())
        + QStringLiteral(" transcriptions?");
}

QString TranscribePageModel::deleteAllTitle() const
{
    return QStringLiteral("Delete all ") + countText(m_itemCount)
        + QStringLiteral(" transcriptions?");
}

QString TranscribePageModel::openId() const
{
    return m_openId ? idText(*m_openId) : QString();
}

QObject* TranscribePageModel::player() const
{
    return m_player.get();
}

QObject* TranscribePageModel::stage() const
{
    return m_stage.get();
}

QObject* TranscribePageModel::detail() const
{
    return m_detail.get();
}

QObject* TranscribePageModel::voiceDetail() const
{
    return m_voiceDetail.get();
}

QStringList TranscribePageModel::askHints() const
{
    return { QStringLiteral("Ask across your transcriptions…"),
        QStringLiteral("What did the last voice message ask me?"),
        QStringLiteral("Which recording talked about pricing?"),
        QStringLiteral("What did I agree to in yesterday's call?") };
}

std::vector<QUuid> TranscribePageModel::visibleIds() const
{
    std::vector<QUuid> ids;
    ids.reserve(m_visible.size());
    for (const Meeting* meeting : m_visible)
        ids.push_back(meeting->id);
    return ids;
}

QStringList TranscribePageModel::searchedTexts(const Meeting& meeting)
{
    // In the order they are tried.
    QStringList texts { meeting.defaultTitle(), meeting.sourceName.value_or(QString()),
        meeting.gist.value_or(QString()), meeting.summary };
    for (const auto& segment : meeting.transcript)
        texts << segment.text;
    if (meeting.translations)
        for (const auto& translation : *meeting.translations)
            texts << translation.text;
    return texts;
}

bool TranscribePageModel::matches(const Meeting& meeting, const QString& query)
{
    if (query.isEmpty())
        return true;
    const QString needle = Text::foldCaseAndDiacritics(query);
    const QStringList texts = searchedTexts(meeting);
    return std::any_of(texts.cbegin(), texts.cend(), [&needle](const QString& text) {
        return !text.isEmpty() && Text::foldCaseAndDiacritics(text).contains(needle);
    });
}

bool TranscribePageModel::passesFilter(const Meeting& meeting) const
{
    switch (m_filter) {
    case Filter::all:
        return true;
    case Filter::voice:
        return meeting.kind() == Meeting::Kind::voiceMessage;
    case Filter::recordings:
        return meeting.kind() == Meeting::Kind::recording;
    case Filter::transcripts:
        return meeting.kind() == Meeting::Kind::transcript;
    }
    return true;
}

void TranscribePageModel::pageShown()
{
    m_search.clear();
    m_filter = Filter::all;
    m_selecting = false;
    m_selected.clear();
    setConfirmPurge(false);
    m_keepAudio = SettingsStore().transcribeKeepsAudio();
    emit keepAudioChanged();
    evaluateOffer();
    emit searchChanged();
    emit filterChanged();
    emit selectionChanged();
    // A theme change rebuilds the page: what was open stays open if the fade began just now.
    std::optional<QUuid> start;
    if (m_services.crossfade && m_services.clock) {
        const QDateTime began = m_services.crossfade->lastStart();
        if (began.isValid()
            && began.msecsTo(m_services.clock->now()) < qint64(crossfadeRestoreSeconds * 1000))
            start = lastOpen();
    }
    m_openId.reset();
    if (closeDetail())
        emit openChanged();
    setOpen(start);
    // Change notices keep the items current: only a page shown before any read began reads.
    if (m_loaded || m_reading) {
        refresh();
        syncDetail();
    } else {
        reload();
    }
    takePendingOpen();
}

void TranscribePageModel::reload()
{
    const quint64 generation = ++m_generation;
    m_settled.clear();
    m_seen.clear();
    if (!m_services.store) {
        m_items.clear();
        finishRead();
        return;
    }
    m_reading = true;
    readBatch(generation, nullptr, 0);
}

namespace {

// The records by their files' last change, newest first: most often the order the page lists
// them in, so that the first batch brings the rows at its top and later ones seldom move them.
std::vector<QUuid> newestFirst(const MeetingStore& store)
{
    std::vector<std::pair<qint64, QUuid>> dated;
    for (const QUuid& id : store.recordIds())
        dated.emplace_back(QFileInfo(store.fileURL(id, QStringLiteral("meeting.json")))
                               .lastModified()
                               .toMSecsSinceEpoch(),
            id);
    std::stable_sort(
        dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<QUuid> ids;
    ids.reserve(dated.size());
    for (const auto& [changed, id] : dated)
        ids.push_back(id);
    return ids;
}

} // namespace

TranscribePageModel::RowTexts TranscribePageModel::rowTexts(
    const Meeting& meeting, const QLocale& locale)
{
    RowTexts texts { meeting.displayTitle(), TranscribeRows::detailsLine(meeting, locale),
        TranscribeRows::symbolName(meeting), TranscribeRows::kindWord(meeting),
        meeting.status.value == Meeting::Status::Case::ready ? TranscribeRows::excerpt(meeting)
                                                             : QString(),
        false };
    texts.rightToLeft = HistoryTexts::isRightToLeft(texts.excerpt);
    return texts;
}

void TranscribePageModel::readBatch(
    quint64 generation, std::shared_ptr<const std::vector<QUuid>> ids, size_t from)
{
    struct Batch
    {
        std::shared_ptr<const std::vector<QUuid>> ids;
        std::vector<QUuid> asked;
        std::vector<Read> read;
    };
    // Shared, so that handing the batch over copies no record.
    runInPool([store = m_services.store, ids, from] {
        auto batch = std::make_shared<Batch>();
        // The first batch lists the folders too: the first rows cost one trip to the pool.
        batch->ids = ids ? ids : std::make_shared<const std::vector<QUuid>>(newestFirst(*store));
        // A small first batch puts rows on screen soon; larger ones after it cost fewer turns.
        const size_t size = from == 0 ? 100 : 400;
        const auto begin = batch->ids->begin() + qsizetype(std::min(from, batch->ids->size()));
        const auto end = batch->ids->begin() + qsizetype(std::min(from + size, batch->ids->size()));
        batch->asked.assign(begin, end);
        const QLocale locale;
        for (Meeting& meeting : store->loadEach(batch->asked))
            if (meeting.isTranscription()) {
                RowTexts texts = rowTexts(meeting, locale);
                batch->read.push_back({ std::move(meeting), std::move(texts) });
            }
        return batch;
    }).then(this, [this, generation, from](std::shared_ptr<Batch> batch) {
        if (generation != m_generation)
            return;
        const size_t next = from + batch->asked.size();
        const bool last = next >= batch->ids->size();
        // The pool reads on while this batch is applied.
        if (!last)
            readBatch(generation, batch->ids, next);
        takeBatch(batch->asked, std::move(batch->read));
        if (last)
            finishRead();
    });
}

void TranscribePageModel::takeBatch(const std::vector<QUuid>& asked, std::vector<Read> read)
{
    QSet<QUuid> replaced;
    for (const QUuid& id : asked)
        if (!m_settled.contains(id))
            replaced.insert(id);
    std::erase_if(m_items, [&replaced](const Meeting& m) { return replaced.contains(m.id); });
    for (Read& one : read) {
        if (!replaced.contains(one.meeting.id))
            continue;
        m_seen.insert(one.meeting.id);
        m_folded.remove(one.meeting.id);
        m_texts.insert(one.meeting.id, std::move(one.texts));
        m_items.push_back(std::move(one.meeting));
    }
    // Newest first, as the store lists them.
    std::stable_sort(m_items.begin(), m_items.end(),
        [](const Meeting& a, const Meeting& b) { return a.startedAt > b.startedAt; });
    refresh();
    syncDetail();
}

void TranscribePageModel::finishRead()
{
    // What the read found no more went meanwhile, unless it was read again here.
    std::erase_if(m_items, [this](const Meeting& m) {
        if (m_seen.contains(m.id) || m_settled.contains(m.id))
            return false;
        m_folded.remove(m.id);
        m_texts.remove(m.id);
        return true;
    });
    m_reading = false;
    m_settled.clear();
    m_seen.clear();
    refresh();
    syncDetail();
    if (!m_loaded) {
        m_loaded = true;
        emit loadedChanged();
    }
}

void TranscribePageModel::forget(const QUuid& id)
{
    std::erase_if(m_items, [&id](const Meeting& meeting) { return meeting.id == id; });
    m_folded.remove(id);
    m_texts.remove(id);
    if (m_reading)
        m_settled.insert(id);
}

void TranscribePageModel::readAgain(const std::vector<QUuid>& ids)
{
    for (const QUuid& id : ids) {
        forget(id);
        if (std::optional<Meeting> record = m_services.store->load(id);
            record && record->isTranscription()) {
            const auto at
                = std::find_if(m_items.begin(), m_items.end(), [&record](const Meeting& meeting) {
                      return meeting.startedAt < record->startedAt;
                  });
            m_items.insert(at, std::move(*record));
        }
    }
    refresh();
    syncDetail();
}

void TranscribePageModel::meetingChanged(const QUuid& id)
{
    if (id.isNull() || !m_services.store) {
        reload();
        return;
    }
    readAgain({ id });
}

void TranscribePageModel::refresh()
{
    const QString query = Text::trimSpacesAndTabs(m_search);
    m_visible.clear();
    const QString needle = Text::foldCaseAndDiacritics(query);
    for (const Meeting& meeting : m_items) {
        if (!passesFilter(meeting))
            continue;
        if (!query.isEmpty()) {
            auto folded = m_folded.find(meeting.id);
            if (folded == m_folded.end()) {
                QStringList texts = searchedTexts(meeting);
                for (QString& text : texts)
                    text = Text::foldCaseAndDiacritics(text);
                folded = m_folded.insert(meeting.id, std::move(texts));
            }
            if (std::none_of(folded->cbegin(), folded->cend(),
                    [&needle](const QString& text) { return text.contains(needle); }))
                continue;
        }
        m_visible.push_back(&meeting);
    }

    const QLocale locale;
    std::vector<KeyedListModel::Row> rows;
    rows.reserve(m_visible.size());
    QHash<QUuid, QVariantList> bins;
    for (const Meeting* meeting : m_visible) {
        auto made = m_texts.constFind(meeting->id);
        if (made == m_texts.constEnd())
            made = m_texts.insert(meeting->id, rowTexts(*meeting, locale));
        const RowTexts& texts = *made;
        std::optional<ImportQueue::Stage> stage;
        int partsDone = 0;
        int partsTotal = 0;
        if (m_services.imports) {
            const auto found = m_services.imports->stages().constFind(meeting->id);
            if (found != m_services.imports->stages().constEnd())
                stage = *found;
            const auto parts = m_services.imports->parts().constFind(meeting->id);
            if (parts != m_services.imports->parts().constEnd()) {
                partsDone = int(parts->done.size());
                partsTotal = parts->total;
            }
        }
        const bool waveform = TranscribeRows::showsWaveform(*meeting);
        QVariantList levels;
        if (waveform) {
            // Loaded once per item; an empty strip is looked for again.
            levels = m_bins.value(meeting->id);
            if (levels.isEmpty() && m_services.store)
                if (const auto stored = m_services.store->loadWaveform(meeting->id))
                    for (float level : *stored)
                        levels << double(level);
            bins.insert(meeting->id, levels);
        }
        rows.push_back({ idText(meeting->id),
            { texts.title, texts.details, texts.symbol, texts.kindWord, meeting->status.name(),
                TranscribeRows::progressText(*meeting, stage), waveform,
                TranscribeRows::phaseName(TranscribeRows::phase(*meeting, stage)), levels,
                partsDone, partsTotal, texts.excerpt, texts.rightToLeft,
                m_selected.contains(meeting->id) } });
    }
    m_bins = std::move(bins);
    m_rows->apply(std::move(rows));
    m_itemCount = int(m_items.size());
    emit listChanged();
    emit selectionChanged();
}

bool TranscribePageModel::closeDetail()
{
    const bool open = m_detail || m_voiceDetail;
    // The pages go before the player they play through.
    m_stage.reset();
    m_detail.reset();
    m_voiceDetail.reset();
    m_player.reset();
    return open;
}

void TranscribePageModel::syncDetail()
{
    const Meeting* found = nullptr;
    if (m_openId)
        for (const Meeting& meeting : m_items)
            if (meeting.id == *m_openId)
                found = &meeting;
    if (!found) {
        if (closeDetail())
            emit openChanged();
        return;
    }
    const bool voice = found->kind() == Meeting::Kind::voiceMessage;
    const bool ready = found->status.value == Meeting::Status::Case::ready;
    const bool sameVoice = voice && m_voiceDetail && m_voiceDetail->meeting().id == found->id;
    const bool sameOther = !voice && m_detail && m_detail->meeting().id == found->id;
    if (sameVoice || sameOther) {
        const Meeting::Status::Case was = m_openStatus;
        m_openStatus = found->status.value;
        readStageBins(*found);
        if (sameVoice)
            m_voiceDetail->setMeeting(*found);
        else
            m_detail->setMeeting(*found);
        if (m_stage)
            m_stage->setMeeting(*found);
        followStatus(*found, was);
        // Audio that came or went with the record (a finished import, a deleted copy).
        if (m_player && ready != m_playerHadAudio) {
            m_playerHadAudio = ready;
            m_player->load();
        }
        return;
    }
    m_openStatus = found->status.value;
    setFinish(m_openStatus != Meeting::Status::Case::processing, false, true);
    closeDetail();
    readStageBins(*found);
    // An imported transcript never had audio: nothing to play, nothing said to be missing.
    if (m_services.player.audio && !found->cameAsText()) {
        m_player = std::make_unique<TranscriptPlayer>(found->id, m_services.player);
        m_playerHadAudio = ready;
    }
    if (voice) {
        VoiceMessageDetailModel::Services services;
        services.store = m_services.store;
        services.actions = m_services.actions;
        services.clock = m_services.clock;
        services.imports = m_services.imports;
        services.work = m_services.work;
        services.audio = m_services.player.audio;
        services.exports = m_services.exports;
        services.files = m_services.detail.files;
        services.player = m_player.get();
        m_voiceDetail = std::make_unique<VoiceMessageDetailModel>(*found, std::move(services));
        connect(m_voiceDetail.get(), &VoiceMessageDetailModel::backRequested, this,
            &TranscribePageModel::showList, Qt::QueuedConnection);
        emit openChanged();
        return;
    }
    MeetingDetailModel::Services services = m_services.detail;
    services.store = m_services.store;
    services.actions = m_services.actions;
    services.clock = m_services.clock;
    services.imports = m_services.imports;
    services.player = m_player.get();
    if (m_services.store && m_services.imports && m_services.clock) {
        m_stage = std::make_unique<TranscribeStage>(
            *found, *m_services.store, *m_services.imports, *m_services.clock);
        m_stage->setFinished(ready);
    }
    m_detail = std::make_unique<MeetingDetailModel>(*found, std::move(services));
    connect(m_detail.get(), &MeetingDetailModel::backRequested, this,
        &TranscribePageModel::showList, Qt::QueuedConnection);
    emit openChanged();
}

void TranscribePageModel::followStatus(const Meeting& open, Meeting::Status::Case was)
{
    using Case = Meeting::Status::Case;
    const Case now = open.status.value;
    // An import that finishes on screen sweeps its waveform, then shows its tabs, then its
    // speakers; without a waveform, or with reduce motion on, it is finished at once.
    if (was == Case::processing && now == Case::ready && m_stage && m_services.clock
        && !m_stageBins.isEmpty() && !LumavertThemeStore::shared().reduceMotion()) {
        m_stage->setFinished(false);
        m_stage->setSweeping(true);
        setFinish(m_finishedShown, true, false);
        finishAfterSweep(m_stage.get());
        namesAfterTabs(m_stage.get());
        return;
    }
    if (m_stage && !m_stage->sweeping())
        m_stage->setFinished(now == Case::ready);
    if (now != was)
        setFinish(now != Case::processing, m_arriving, m_namesIn);
}

// The steps are never cancelled: a step whose stage went with its page does nothing.
QCoro::Task<> TranscribePageModel::finishAfterSweep(QPointer<TranscribeStage> stage)
{
    QPointer self(this);
    co_await m_services.clock->sleep(finishSweep);
    if (!self || !stage)
        co_return;
    stage->setSweeping(false);
    stage->setFinished(true);
    setFinish(true, m_arriving, m_namesIn);
}

QCoro::Task<> TranscribePageModel::namesAfterTabs(QPointer<TranscribeStage> stage)
{
    QPointer self(this);
    co_await m_services.clock->sleep(namesArrival);
    if (!self || !stage)
        co_return;
    setFinish(m_finishedShown, m_arriving, true);
}

void TranscribePageModel::setFinish(bool shown, bool arriving, bool namesIn)
{
    if (shown == m_finishedShown && arriving == m_arriving && namesIn == m_namesIn)
        return;
    m_finishedShown = shown;
    m_arriving = arriving;
    m_namesIn = namesIn;
    emit finishChanged();
}

void TranscribePageModel::readStageBins(const Meeting& open)
{
    // A finished item's row shows no waveform, but its stage still sweeps the one it had.
    QVariantList levels = m_bins.value(open.id);
    if (levels.isEmpty() && m_services.store)
        if (const auto stored = m_services.store->loadWaveform(open.id))
            for (float level : *stored)
                levels << double(level);
    if (levels == m_stageBins)
        return;
    m_stageBins = std::move(levels);
    emit stageBinsChanged();
}

void TranscribePageModel::setOpen(const std::optional<QUuid>& id)
{
    lastOpen() = id;
    if (id == m_openId && (!id || m_detail || m_voiceDetail))
        return;
    m_openId = id;
    emit openChanged();
    syncDetail();
}

void TranscribePageModel::takePendingOpen()
{
    if (!m_services.navigator)
        return;
    const std::optional<QUuid> pending = m_services.navigator->pendingOpen();
    if (!pending)
        return;
    m_services.navigator->setPendingOpen(std::nullopt);
    // The record may have been made just now, after the last read.
    readAgain({ *pending });
    setOpen(pending);
}

void TranscribePageModel::activate(const QString& id)
{
    const auto parsed = idFrom(id);
    if (!parsed)
        return;
    if (m_selecting) {
        if (!m_selected.remove(*parsed))
            m_selected.insert(*parsed);
        refresh();
        return;
    }
    setOpen(parsed);
}

void TranscribePageModel::toggleSelecting()
{
    m_selecting = !m_selecting;
    m_selected.clear();
    refresh();
}

void TranscribePageModel::selectAllOrNone()
{
    if (m_selected.size() == qsizetype(m_visible.size())) {
        m_selected.clear();
    } else {
        m_selected.clear();
        for (const Meeting* meeting : m_visible)
            m_selected.insert(meeting->id);
    }
    refresh();
}

void TranscribePageModel::chooseFilter(const QString& raw)
{
    const auto chosen = filterFromRaw(raw);
    if (!chosen)
        return;
    m_filter = *chosen == m_filter ? Filter::all : *chosen;
    emit filterChanged();
    refresh();
}

void TranscribePageModel::showList()
{
    setOpen(std::nullopt);
}

void TranscribePageModel::deleteItems(const std::vector<QUuid>& ids)
{
    emit playbackStopRequested();
    // A voice message playing in its panel may be one of them.
    if (m_services.player.voice)
        m_services.player.voice->stopPlayback();
    if (m_player)
        m_player->stop();
    for (const QUuid& id : ids) {
        if (m_services.actions)
            m_services.actions->deleteMeeting(id);
        m_bins.remove(id);
    }
    qCInfo(Log::ui()) << "transcribe: deleted" << ids.size() << "items";
    m_selected.clear();
    m_selecting = false;
    for (const QUuid& id : ids)
        forget(id);
    refresh();
    syncDetail();
}

void TranscribePageModel::deleteSelected()
{
    deleteItems({ m_selected.cbegin(), m_selected.cend() });
}

void TranscribePageModel::deleteAll()
{
    std::vector<QUuid> ids;
    ids.reserve(m_items.size());
    for (const Meeting& meeting : m_items)
        ids.push_back(meeting.id);
    deleteItems(ids);
}

void TranscribePageModel::setKeepAudio(bool on)
{
    SettingsStore().setTranscribeKeepsAudio(on);
    if (m_keepAudio != on) {
        m_keepAudio = on;
        emit keepAudioChanged();
    }
    if (!on && m_services.keptAudio && m_services.keptAudio->itemsWithKeptAudioCount(m_items) >= 1)
        setConfirmPurge(true);
}

void TranscribePageModel::purgeKeptAudio()
{
    setConfirmPurge(false);
    if (m_services.keptAudio)
        m_services.keptAudio->purgeKeptAudio(m_items);
    // The list sees the purge at once, whatever a running read brings.
    std::vector<QUuid> ids;
    ids.reserve(m_items.size());
    for (const Meeting& meeting : m_items)
        ids.push_back(meeting.id);
    if (m_services.store)
        readAgain(ids);
}

void TranscribePageModel::cancelPurge()
{
    setConfirmPurge(false);
}

void TranscribePageModel::setConfirmPurge(bool on)
{
    if (m_confirmPurge == on)
        return;
    m_confirmPurge = on;
    emit confirmPurgeChanged();
}

void TranscribePageModel::evaluateOffer()
{
    const bool offer = m_services.opener && m_services.opener->shouldOfferDefault();
    if (offer == m_offerDefault)
        return;
    m_offerDefault = offer;
    emit offerDefaultChanged();
}

void TranscribePageModel::makeDefaultOpener()
{
    runMakeDefault();
}

QCoro::Task<> TranscribePageModel::runMakeDefault()
{
    if (!m_services.opener)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    co_await m_services.opener->makeVoiceNoteDefault();
    if (!*alive)
        co_return;
    evaluateOffer();
}

void TranscribePageModel::dismissDefaultOffer()
{
    SettingsStore().markVoiceNoteDefaultOffered();
    if (m_offerDefault) {
        m_offerDefault = false;
        emit offerDefaultChanged();
    }
}

void TranscribePageModel::chooseFiles()
{
    if (m_services.files)
        m_services.files->chooseFiles();
}

void TranscribePageModel::dropUrls(const QList<QUrl>& urls)
{
    const MeetingDrops::Sorted sorted = MeetingDrops::sort(urls);
    qCInfo(Log::ui()) << "transcribe: a drop of" << sorted.localPaths.size()
                      << "files on this computer," << sorted.refusedNames.size() << "refused";
    if (!sorted.localPaths.isEmpty() && m_services.files)
        m_services.files->openFiles(sorted.localPaths);
}

bool TranscribePageModel::ask(const QString& question)
{
    if (question.trimmed().isEmpty())
        return false;
    emit askRequested(question);
    return true;
}

void TranscribePageModel::settingChanged(const QVariant& object)
{
    if (object.typeId() != QMetaType::QString)
        return;
    const QString key = object.toString();
    if (key == QLatin1String("transcribeKeepsAudio")) {
        const bool on = SettingsStore().transcribeKeepsAudio();
        if (on != m_keepAudio) {
            m_keepAudio = on;
            emit keepAudioChanged();
        }
    } else if (key == QLatin1String("voiceNoteDefaultOffered")
        || key == QLatin1String("voiceNoteDefault")) {
        evaluateOffer();
    }
}

} // namespace lumavert
