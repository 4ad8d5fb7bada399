#include "core/insights/InsightsInput.h"

#include "core/history/DictationRecord.h"
#include "core/history/HistoryStore.h"
#include "core/history/SessionMeta.h"
#include "core/meetings/MeetingAskThread.h"
#include "core/meetings/MeetingStore.h"
#include "platform/LanguageIdentifier.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace lumavert {
namespace {

QString marker(const DictationRecord& record)
{
    return record.errorCode.value_or(QString());
}

QString lengthText(const std::optional<QString>& text)
{
    return QString::number(text ? text->size() : -1);
}

InsightsRowCache::Row agentRow(const DictationRecord& record)
{
    const auto activity = AgentActivity::read(record.folderURL());
    if (!activity || activity->kind == AgentActivity::Kind::failed)
        return InsightsRowCache::Nothing {};
    qint64 words = 0;
    switch (activity->kind) {
    case AgentActivity::Kind::answerScreen:
    case AgentActivity::Kind::answerWeb:
    case AgentActivity::Kind::answerNotes:
        break;
    default:
        words = HistoryRow::wordCount(activity->after.value_or(QString()));
        break;
    }
    return AgentEvent { record.startedAt, activity->kind, words };
}

} // namespace

QString rawValue(InsightsPeriod period)
{
    switch (period) {
    case InsightsPeriod::week:
        return QStringLiteral("week");
    case InsightsPeriod::month:
        return QStringLiteral("month");
    case InsightsPeriod::allTime:
        break;
    }
    return QStringLiteral("allTime");
}

QString title(InsightsPeriod period)
{
    switch (period) {
    case InsightsPeriod::week:
        return QStringLiteral("This week");
    case InsightsPeriod::month:
        return QStringLiteral("This month");
    case InsightsPeriod::allTime:
        break;
    }
    return QStringLiteral("All time");
}

std::optional<InsightsPeriod> insightsPeriod(const QString& raw)
{
    for (const InsightsPeriod period : allInsightsPeriods) {
        if (rawValue(period) == raw)
            return period;
    }
    return std::nullopt;
}

QString InsightsRowCache::key(const DictationRecord& record)
{
    return QStringList { record.id, record.status, marker(record),
        lengthText(record.cleanedTranscript), lengthText(record.rawTranscript) }
        .join(QLatin1Char('|'));
}

InsightsRowCache::Row InsightsRowCache::makeRow(
    const DictationRecord& record, const LanguageDetector& detector)
{
    const QString code = marker(record);
    const auto words = HistoryRow::dictationWords(record);
    if (!words) {
        if (code.startsWith(QLatin1String("agent")))
            return agentRow(record);
        if (code == QLatin1String("voice_edit"))
            return VoiceEdit { record.startedAt };
        return Nothing {};
    }
    DictationUse use;
    use.startedAt = record.startedAt;
    use.words = *words;
    use.durationSeconds = record.durationSeconds;
    use.appName = record.targetAppName;
    use.bundleID = record.targetAppBundleID;
    if (*words >= InsightsInput::languageMinimumWords && detector)
        use.language
            = detector(record.cleanedTranscript.value_or(record.rawTranscript.value_or(QString())));
    if (const auto meta = SessionMeta::read(record.folderURL()))
        use.appliedRules = meta->appliedRules.value_or(QStringList());
    use.isSnippet = code == QLatin1String("snippet");
    return use;
}

std::optional<InsightsRowCache::Row> InsightsRowCache::find(const QString& key) const
{
    const std::lock_guard guard(m_lock);
    const auto it = m_rows.constFind(key);
    if (it == m_rows.cend())
        return std::nullopt;
    return *it;
}

void InsightsRowCache::store(const QString& key, Row row)
{
    const std::lock_guard guard(m_lock);
    m_rows.insert(key, std::move(row));
}

qsizetype InsightsRowCache::size() const
{
    const std::lock_guard guard(m_lock);
    return m_rows.size();
}

const InsightsInput& InsightsInput::empty()
{
    static const InsightsInput input;
    return input;
}

InsightsInput::HistoryInputs InsightsInput::historyInputs(const std::vector<DictationRecord>& rows,
    const LanguageDetector& detector, InsightsRowCache* cache)
{
    const auto rowFor = [&](const DictationRecord& record) {
        if (!cache)
            return InsightsRowCache::makeRow(record, detector);
        const QString key = InsightsRowCache::key(record);
        if (auto found = cache->find(key))
            return std::move(*found);
        InsightsRowCache::Row row = InsightsRowCache::makeRow(record, detector);
        cache->store(key, row);
        return row;
    };

    // A first gathering recognises the language of nearly every row, most of its time: the rows
    // are shared out between threads, and put back in their order.
    std::vector<InsightsRowCache::Row> made(rows.size());
    const size_t threads = rows.size() < parallelMinimumRows
        ? 1
        : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, maximumThreads);
    const size_t share = (rows.size() + threads - 1) / std::max<size_t>(threads, 1);
    const auto makeShare = [&](size_t begin) {
        const size_t end = std::min(rows.size(), begin + share);
        for (size_t i = begin; i < end; ++i)
            made[i] = rowFor(rows[i]);
    };
    {
        std::vector<std::jthread> helpers;
        for (size_t begin = share; begin < rows.size(); begin += share)
            helpers.emplace_back(makeShare, begin);
        makeShare(0);
    }

    HistoryInputs out;
    for (const InsightsRowCache::Row& row : made) {
        if (const auto* use = std::get_if<DictationUse>(&row))
            out.dictations.push_back(*use);
        else if (const auto* event = std::get_if<AgentEvent>(&row))
            out.agent.push_back(*event);
        else if (const auto* edit = std::get_if<InsightsRowCache::VoiceEdit>(&row))
            out.voiceEdits.push_back(edit->at);
    }
    return out;
}

InsightsInput::MeetingInputs InsightsInput::meetingInputs(const MeetingStore& store)
{
    MeetingInputs out;
    for (const Meeting& meeting : store.loadAll()) {
        if (meeting.status.value != Meeting::Status::Case::ready || meeting.isDemo.value_or(false))
            continue;
        // A recording where nothing was said made no notes: it is no meeting to count.
        if (meeting.transcript.empty())
            continue;
        MeetingEvent event;
        event.startedAt = meeting.startedAt;
        event.kind = meeting.kind();
        event.duration = meeting.duration;
        event.nextSteps = int(meeting.actionItems.size());
        event.decisions = int(meeting.decisions.value_or(QStringList()).size());
        event.translations = meeting.translations ? int(meeting.translations->size()) : 0;
        event.replies = meeting.replies ? int(meeting.replies->size()) : 0;
        out.meetings.push_back(event);
        for (const auto& exchange : MeetingAskThread::load(meeting.id, store).exchanges)
            out.answers.push_back(exchange.at);
    }
    return out;
}

InsightsInput InsightsInput::gather(HistoryStore& history, const MeetingStore& meetings,
    std::vector<QDateTime> learnedWords, const WritingToolsLog& log, bool detectLanguages,
    InsightsRowCache* cache)
{
    // Asked for once, by the first row that needs it: the rows may be made on several threads.
    std::once_flag asked;
    std::shared_ptr<LanguageIdentifier> identifier;
    const LanguageDetector detector = detectLanguages
        ? LanguageDetector([&](const QString& text) {
              std::call_once(asked, [&] { identifier = LanguageIdentifier::current(); });
              return detectLanguage(text, *identifier);
          })
        : LanguageDetector([](const QString&) { return std::optional<QString>(); });
    HistoryInputs rows
        = historyInputs(history.visibleRecords(std::nullopt, rowLimit), detector, cache);
    MeetingInputs held = meetingInputs(meetings);
    InsightsInput input;
    input.dictations = std::move(rows.dictations);
    input.agent = std::move(rows.agent);
    input.voiceEdits = std::move(rows.voiceEdits);
    input.meetings = std::move(held.meetings);
    input.meetingAnswers = std::move(held.answers);
    input.learnedWords = std::move(learnedWords);
    input.writingTools = log.read();
    return input;
}

std::optional<QString> InsightsInput::detectLanguage(const QString& text)
{
    return detectLanguage(text, *LanguageIdentifier::current());
}

std::optional<QString> InsightsInput::detectLanguage(
    const QString& text, const LanguageIdentifier& identifier)
{
    const auto hypotheses = identifier.hypotheses(text, 1);
    if (hypotheses.empty() || hypotheses.front().probability < languageMinimumProbability)
        return std::nullopt;
    const QString code = hypotheses.front().language.section(QLatin1Char('-'), 0, 0).toLower();
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

std::optional<QDateTime> InsightsInput::earliestDate() const
{
    std::optional<QDateTime> earliest;
    const auto consider = [&](const QDateTime& date) {
        if (date.isValid() && (!earliest || date < *earliest))
            earliest = date;
    };
    for (const DictationUse& use : dictations)
        consider(use.startedAt);
    for (const AgentEvent& event : agent)
        consider(event.at);
    for (const QDateTime& date : voiceEdits)
        consider(date);
    for (const MeetingEvent& event : meetings)
        consider(event.startedAt);
    for (const QDateTime& date : meetingAnswers)
        consider(date);
    for (const QDateTime& date : learnedWords)
        consider(date);
    for (const WritingToolsUse& use : writingTools)
        consider(use.at);
    return earliest;
}

} // namespace lumavert
