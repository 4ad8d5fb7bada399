#pragma once

#include "core/history/AgentActivity.h"
#include "core/insights/ActivitySample.h"
#include "core/insights/WritingToolsLog.h"
#include "core/meetings/Meeting.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace lumavert {

class HistoryStore;
class LanguageIdentifier;
class MeetingStore;
struct DictationRecord;

// One dictation that produced text.
struct DictationUse
{
    QDateTime startedAt;
    qint64 words = 1;
    std::optional<double> durationSeconds;
    std::optional<QString> appName;
    std::optional<QString> bundleID;
    // Lower case, such as "en"; none when not detected.
    std::optional<QString> language;
    // The personal-dictionary rules applied, "wrong → right".
    QStringList appliedRules;
    bool isSnippet = false;

    bool operator==(const DictationUse&) const = default;

    ActivitySample sample() const { return { startedAt, words, durationSeconds }; }
};

// One action of the voice agent.
struct AgentEvent
{
    QDateTime at;
    AgentActivity::Kind kind = AgentActivity::Kind::failed;
    // Words of the text the agent produced; 0 for answers.
    qint64 wordsWritten = 0;

    bool operator==(const AgentEvent&) const = default;
};

// One finished meeting, voice message, recording or transcript.
struct MeetingEvent
{
    QDateTime startedAt;
    Meeting::Kind kind = Meeting::Kind::meeting;
    double duration = 0;
    int nextSteps = 0;
    int decisions = 0;
    int translations = 0;
    int replies = 0;

    bool operator==(const MeetingEvent&) const = default;
};

// From a text to its language code, or none.
using LanguageDetector = std::function<std::optional<QString>(const QString&)>;

// History rows already turned into inputs, shared between gatherings. Entries are only added or
// overwritten; a row whose status, marker or text lengths change gets a new key.
class InsightsRowCache
{
public:
    struct VoiceEdit
    {
        QDateTime at;
        bool operator==(const VoiceEdit&) const = default;
    };
    struct Nothing
    {
        bool operator==(const Nothing&) const = default;
    };
    using Row = std::variant<DictationUse, AgentEvent, VoiceEdit, Nothing>;

    // "id|status|marker|cleaned length|raw length", -1 for an absent transcript.
    static QString key(const DictationRecord& record);
    // Reads the row's "agent.json" or "meta.json" as its kind needs.
    static Row makeRow(const DictationRecord& record, const LanguageDetector& detector);

    std::optional<Row> find(const QString& key) const;
    void store(const QString& key, Row row);
    qsizetype size() const;

private:
    mutable std::mutex m_lock;
    QHash<QString, Row> m_rows;
};

// The three periods a report can cover.
enum class InsightsPeriod { week, month, allTime };

inline constexpr InsightsPeriod allInsightsPeriods[]
    = { InsightsPeriod::week, InsightsPeriod::month, InsightsPeriod::allTime };

// "week", "month", "allTime".
QString rawValue(InsightsPeriod period);
// "This week", "This month", "All time".
QString title(InsightsPeriod period);
// None for any text that is not exactly a raw value.
std::optional<InsightsPeriod> insightsPeriod(const QString& raw);

// Everything the insights are computed from, each record reduced to what the statistics need.
struct InsightsInput
{
    // Newest first.
    std::vector<DictationUse> dictations;
    std::vector<AgentEvent> agent;
    std::vector<QDateTime> voiceEdits;
    // Ready meetings that are not demos, newest first.
    std::vector<MeetingEvent> meetings;
    std::vector<QDateTime> meetingAnswers;
    std::vector<QDateTime> learnedWords;
    // In file order.
    std::vector<WritingToolsUse> writingTools;

    bool operator==(const InsightsInput&) const = default;

    static constexpr int rowLimit = 100'000;
    // A language is judged only for dictations of at least this many words.
    static constexpr qint64 languageMinimumWords = 5;
    static constexpr double languageMinimumProbability = 0.6;

    static const InsightsInput& empty();

    // Reads everything, writes nothing, never fails: what cannot be read contributes nothing.
    // With detection off no dictation has a language. Blocks on the stores and the files.
    static InsightsInput gather(HistoryStore& history, const MeetingStore& meetings,
        std::vector<QDateTime> learnedWords, const WritingToolsLog& log, bool detectLanguages,
        InsightsRowCache* cache = nullptr);
    struct HistoryInputs
    {
        std::vector<DictationUse> dictations;
        std::vector<AgentEvent> agent;
        std::vector<QDateTime> voiceEdits;
        bool operator==(const HistoryInputs&) const = default;
    };
    // From this many rows on, rows are made on several threads at once: the detector and the
    // files a row reads must bear that.
    static constexpr size_t parallelMinimumRows = 2'000;
    static constexpr size_t maximumThreads = 8;
    static HistoryInputs historyInputs(const std::vector<DictationRecord>& rows,
        const LanguageDetector& detector, InsightsRowCache* cache = nullptr);
    struct MeetingInputs
    {
        std::vector<MeetingEvent> meetings;
        std::vector<QDateTime> answers;
        bool operator==(const MeetingInputs&) const = default;
    };
    static MeetingInputs meetingInputs(const MeetingStore& store);

    // Through the process's language identifier.
    static std::optional<QString> detectLanguage(const QString& text);
    static std::optional<QString> detectLanguage(
        const QString& text, const LanguageIdentifier& identifier);

    // The earliest date of any of the seven lists; none when all are empty.
    std::optional<QDateTime> earliestDate() const;
};

} // namespace lumavert
