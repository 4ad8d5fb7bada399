#include "core/insights/InsightsReport.h"

#include <unicode/uloc.h>

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <map>

namespace lumavert {
namespace {

constexpr double secondsPerWord = 60.0 / DashboardStats::typingWordsPerMinute;

template<typename T, typename Date>
std::vector<T> keep(
    const std::vector<T>& list, Date dateOf, const QDateTime& from, const QDateTime& until)
{
    std::vector<T> out;
    for (const T& entry : list) {
        const QDateTime date = dateOf(entry);
        if (date <= until && (!from.isValid() || date >= from))
            out.push_back(entry);
    }
    return out;
}

// Every list kept to its entries from `from` (none: no start) to `until`, both included.
InsightsInput window(const InsightsInput& input, const QDateTime& from, const QDateTime& until)
{
    InsightsInput out;
    out.dictations = keep(
        input.dictations, [](const DictationUse& u) { return u.startedAt; }, from, until);
    out.agent = keep(
        input.agent, [](const AgentEvent& e) { return e.at; }, from, until);
    const auto itself = [](const QDateTime& d) { return d; };
    out.voiceEdits = keep(input.voiceEdits, itself, from, until);
    out.meetings = keep(
        input.meetings, [](const MeetingEvent& e) { return e.startedAt; }, from, until);
    out.meetingAnswers = keep(input.meetingAnswers, itself, from, until);
    out.learnedWords = keep(input.learnedWords, itself, from, until);
    out.writingTools = keep(
        input.writingTools, [](const WritingToolsUse& u) { return u.at; }, from, until);
    return out;
}

std::vector<ActivitySample> samplesOf(const std::vector<DictationUse>& dictations)
{
    std::vector<ActivitySample> samples;
    samples.reserve(dictations.size());
    for (const DictationUse& use : dictations)
        samples.push_back(use.sample());
    return samples;
}

bool isWritten(AgentActivity::Kind kind)
{
    const auto& kinds = InsightsReport::writtenKinds;
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

double roundedHalfAway(double value)
{
    return std::isfinite(value) ? std::round(value) : 0;
}

} // namespace

InsightsReport InsightsReport::build(const InsightsInput& input, InsightsPeriod period,
    const QDateTime& now, const InsightsCalendar& calendar)
{
    InsightsReport report;
    report.period = period;
    const QDateTime today = calendar.startOfDay(now);

    QDateTime windowStart;
    if (period == InsightsPeriod::week)
        windowStart = calendar.addDays(now, -6);
    else if (period == InsightsPeriod::month)
        windowStart = calendar.addDays(now, -29);

    const InsightsInput upToNow = window(input, QDateTime(), now);
    if (windowStart.isValid())
        report.since = windowStart;
    else
        report.since = upToNow.earliestDate();
    const InsightsInput inPeriod = window(upToNow, windowStart, now);

    int writtenItems = 0;
    qint64 writtenWords = 0;
    int editEvents = 0;
    qint64 editWords = 0;
    Answers answers;
    for (const AgentEvent& event : inPeriod.agent) {
        if (isWritten(event.kind)) {
            ++writtenItems;
            writtenWords += event.wordsWritten;
        } else if (event.kind == AgentActivity::Kind::edit) {
            ++editEvents;
            editWords += event.wordsWritten;
        } else if (event.kind == AgentActivity::Kind::answerScreen) {
            ++answers.screen;
        } else if (event.kind == AgentActivity::Kind::answerWeb) {
            ++answers.web;
        } else if (event.kind == AgentActivity::Kind::answerNotes) {
            ++answers.notes;
        }
    }
    for (const WritingToolsUse& use : inPeriod.writingTools)
        editWords += use.words;

    const std::vector<ActivitySample> periodSamples = samplesOf(inPeriod.dictations);
    report.saved.dictation = DashboardStats::timeSaved(periodSamples);
    report.saved.written = double(writtenWords) * secondsPerWord;
    report.saved.edits = double(editWords) * secondsPerWord;

    const DashboardStats periodStats = DashboardStats::make(periodSamples, now, calendar);
    const std::vector<AppRow> appRows = rankApps(inPeriod.dictations);

    qint64 periodWords = 0;
    for (const DictationUse& use : inPeriod.dictations)
        periodWords += use.words;
    if (periodWords >= 1) {
        Dictation dictation;
        dictation.words = periodWords;
        dictation.count = int(inPeriod.dictations.size());
        dictation.apps = int(appRows.size());
        if (!appRows.empty())
            dictation.topApp = appRows.front().name;
        dictation.wpm = periodStats.averageWPM;
        report.dictation = dictation;
    }
    report.apps = appsList(appRows);

    Written written;
    written.edits
        = editEvents + int(inPeriod.voiceEdits.size()) + int(inPeriod.writingTools.size());
    written.items = writtenItems;
    written.words = writtenWords;
    if (written.items != 0 || written.edits != 0)
        report.written = written;

    answers.notes += int(inPeriod.meetingAnswers.size());
    answers.total = answers.screen + answers.web + answers.notes;
    if (answers.total != 0)
        report.answers = answers;

    Meetings meetings;
    Transcribe transcribe;
    for (const MeetingEvent& event : inPeriod.meetings) {
        if (event.kind == Meeting::Kind::meeting) {
            ++meetings.count;
            meetings.seconds += event.duration;
            meetings.nextSteps += event.nextSteps;
            meetings.decisions += event.decisions;
        } else {
            ++transcribe.items;
            transcribe.voiceMessages += event.kind == Meeting::Kind::voiceMessage;
            transcribe.audioSeconds += event.duration;
            transcribe.translations += event.translations;
            transcribe.replies += event.replies;
        }
        if (event.kind != Meeting::Kind::voiceMessage)
            report.notesSeconds += event.duration;
    }
    if (meetings.count > 0)
        report.meetings = meetings;
    if (transcribe.items > 0)
        report.transcribe = transcribe;

    report.phrases = phraseList(inPeriod.dictations);
    Learned learned;
    learned.words = int(inPeriod.learnedWords.size());
    for (const DictationUse& use : inPeriod.dictations) {
        learned.fixes += int(use.appliedRules.size());
        learned.snippets += use.isSnippet ? 1 : 0;
    }
    if (learned.words != 0 || learned.fixes != 0 || learned.snippets != 0)
        report.learned = learned;
    report.languages = languageShares(inPeriod.dictations);

    const DashboardStats allTime
        = DashboardStats::make(samplesOf(upToNow.dictations), now, calendar);
    report.currentStreak = allTime.currentStreak;
    report.longestStreak = allTime.longestStreak;
    report.totalWords = allTime.totalWords;
    report.heatmap = makeHeatmap(allTime, today, calendar);
    if (int(inPeriod.dictations.size()) >= busiestHourMinimum)
        report.busiestHour = busiestHourOf(inPeriod.dictations, calendar);
    report.books = roundedHalfAway(double(report.totalWords) / wordsPerBook * 10) / 10;
    return report;
}

QString InsightsReport::Transcribe::readLabel() const
{
    const bool one = items == 1;
    if (voiceMessages == items)
        return one ? QStringLiteral("voice note read") : QStringLiteral("voice notes read");
    return one ? QStringLiteral("recording read") : QStringLiteral("recordings read");
}

bool InsightsReport::isEmpty() const
{
    return !dictation && !written && !answers && !meetings && !transcribe && !learned
        && saved.total() < 60;
}

std::vector<InsightsReport::AppRow> InsightsReport::rankApps(
    const std::vector<DictationUse>& dictations)
{
    std::vector<AppRow> rows;
    QHash<QString, size_t> index;
    for (const DictationUse& use : dictations) {
        if (!use.appName)
            continue;
        const auto it = index.constFind(*use.appName);
        if (it == index.cend()) {
            index.insert(*use.appName, rows.size());
            rows.push_back({ *use.appName, use.bundleID, use.words });
        } else {
            rows[*it].words += use.words;
        }
    }
    std::sort(rows.begin(), rows.end(), [](const AppRow& a, const AppRow& b) {
        if (a.words != b.words)
            return a.words > b.words;
        return a.name < b.name;
    });
    return rows;
}

std::vector<InsightsReport::AppShare> InsightsReport::appsList(const std::vector<AppRow>& rows)
{
    qint64 total = 0;
    for (const AppRow& row : rows)
        total += row.words;
    const double divisor = total < 1 ? 1.0 : double(total);
    std::vector<AppShare> out;
    const size_t shown = std::min(rows.size(), size_t(appsShown));
    for (size_t i = 0; i < shown; ++i)
        out.push_back({ rows[i].name, rows[i].bundleID, rows[i].words, rows[i].words / divisor });
    if (rows.size() > size_t(appsShown)) {
        qint64 rest = 0;
        for (size_t i = shown; i < rows.size(); ++i)
            rest += rows[i].words;
        out.push_back({ QString::number(rows.size() - shown) + QStringLiteral(" more"),
            std::nullopt, rest, rest / divisor });
    }
    return out;
}

std::vector<InsightsReport::LanguageShare> InsightsReport::languageShares(
    const std::vector<DictationUse>& dictations)
{
    qint64 total = 0;
    std::map<QString, qint64> byTag;
    for (const DictationUse& use : dictations) {
        if (!use.language)
            continue;
        total += use.words;
        byTag[*use.language] += use.words;
    }
    if (total < 1)
        return {};
    std::vector<std::pair<QString, double>> shares;
    for (const auto& [tag, words] : byTag)
        shares.emplace_back(tag, double(words) / double(total));
    std::stable_sort(shares.begin(), shares.end(),
        [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<LanguageShare> out;
    double other = 0;
    for (const auto& [tag, share] : shares) {
        if (share >= languageMinimumShare)
            out.push_back({ tag, languageName(tag), share });
        else
            other += share;
    }
    if (other > 0)
        out.push_back({ QStringLiteral("other"), QStringLiteral("Other"), other });
    return out;
}

std::vector<InsightsReport::Phrase> InsightsReport::phraseList(
    const std::vector<DictationUse>& dictations)
{
    std::map<QString, int> counts;
    for (const DictationUse& use : dictations) {
        for (const QString& rule : use.appliedRules)
            ++counts[rule];
    }
    std::vector<std::pair<QString, int>> ranked;
    for (const auto& [rule, count] : counts) {
        if (count >= 2)
            ranked.emplace_back(rule, count);
    }
    // The map gives code-point order, which the stable sort keeps for equal counts.
    std::stable_sort(ranked.begin(), ranked.end(),
        [](const auto& a, const auto& b) { return a.second > b.second; });
    if (ranked.size() > size_t(phrasesShown))
        ranked.resize(phrasesShown);
    std::vector<Phrase> out;
    const QString arrow = QStringLiteral(" \u2192 ");
    for (const auto& [rule, count] : ranked) {
        const QStringList parts = rule.split(arrow);
        if (parts.size() == 2)
            out.push_back({ parts.at(0), parts.at(1), count });
    }
    return out;
}

std::optional<int> InsightsReport::busiestHourOf(
    const std::vector<DictationUse>& dictations, const InsightsCalendar& calendar)
{
    std::map<int, qint64> weights;
    InsightsCalendar::Reckoner reckoner(calendar);
    for (const DictationUse& use : dictations)
        weights[reckoner.hour(use.startedAt)] += use.words;
    std::optional<int> best;
    qint64 bestWeight = 0;
    for (const auto& [hour, weight] : weights) {
        if (!best || weight > bestWeight) {
            best = hour;
            bestWeight = weight;
        }
    }
    return best;
}

InsightsReport::Heatmap InsightsReport::makeHeatmap(
    const DashboardStats& stats, const QDateTime& today, const InsightsCalendar& calendar)
{
    const QDate todayDate = calendar.day(today);
    const int offset = (calendar.weekday(todayDate) - calendar.firstWeekday + 7) % 7;
    QDate weekStart = todayDate.addDays(-offset);
    if (!weekStart.isValid())
        weekStart = todayDate;
    Heatmap rows;
    rows.reserve(heatmapWeeks);
    for (int r = 0; r < heatmapWeeks; ++r) {
        QDate rowStart = weekStart.addDays(7 * (r - (heatmapWeeks - 1)));
        if (!rowStart.isValid())
            rowStart = weekStart;
        std::vector<std::optional<int>> cells;
        for (int c = 0; c < 7; ++c) {
            const QDate day = rowStart.addDays(c);
            if (!day.isValid() || !todayDate.isValid() || day > todayDate)
                cells.emplace_back(std::nullopt);
            else
                cells.emplace_back(DashboardStats::level(stats.words(calendar.startOf(day))));
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

QString InsightsReport::languageName(const QString& tag)
{
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray code = tag.toUtf8();
    const int32_t length = uloc_getDisplayLanguage(code.constData(), "en", buffer, 128, &status);
    // ICU answers an unknown code with the code itself and a warning.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0)
        return tag;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length);
}

} // namespace lumavert
