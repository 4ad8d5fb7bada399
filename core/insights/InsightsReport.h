#pragma once

#include "core/insights/DashboardStats.h"
#include "core/insights/InsightsCalendar.h"
#include "core/insights/InsightsInput.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace lumavert {

// The statistics of one period, computed whole from the insights input. A value: rebuilt, never
// stored.
struct InsightsReport
{
    struct Saved
    {
        double dictation = 0;
        double written = 0;
        double edits = 0;
        double total() const { return dictation + written + edits; }
        bool operator==(const Saved&) const = default;
    };
    struct Dictation
    {
        qint64 words = 0;
        int count = 0;
        // Distinct application names.
        int apps = 0;
        std::optional<QString> topApp;
        int wpm = 0;
        bool operator==(const Dictation&) const = default;
    };
    struct Written
    {
        int items = 0;
        qint64 words = 0;
        int edits = 0;
        bool operator==(const Written&) const = default;
    };
    struct Answers
    {
        int total = 0;
        int screen = 0;
        int web = 0;
        int notes = 0;
        bool operator==(const Answers&) const = default;
    };
    struct Meetings
    {
        int count = 0;
        double seconds = 0;
        int nextSteps = 0;
        int decisions = 0;
        bool operator==(const Meetings&) const = default;
    };
    struct Transcribe
    {
        int items = 0;
        double audioSeconds = 0;
        int translations = 0;
        int replies = 0;
        // Of `items`, the voice messages; the rest are recordings, videos and transcripts.
        int voiceMessages = 0;
        bool operator==(const Transcribe&) const = default;

        // What the items are called where they are counted: voice notes only when all were.
        QString readLabel() const;
    };
    struct Learned
    {
        int words = 0;
        int fixes = 0;
        int snippets = 0;
        bool operator==(const Learned&) const = default;
    };
    struct AppShare
    {
        QString name;
        std::optional<QString> bundleID;
        qint64 words = 0;
        double fraction = 0;
        bool operator==(const AppShare&) const = default;
    };
    struct LanguageShare
    {
        QString tag;
        QString name;
        double fraction = 0;
        bool operator==(const LanguageShare&) const = default;
    };
    struct Phrase
    {
        QString wrong;
        QString right;
        int count = 0;
        bool operator==(const Phrase&) const = default;
    };
    struct AppRow
    {
        QString name;
        std::optional<QString> bundleID;
        qint64 words = 0;
        bool operator==(const AppRow&) const = default;
    };
    // Weeks oldest first, each seven days from the calendar's first weekday; a level 0 to 4,
    // none for a day after today.
    using Heatmap = std::vector<std::vector<std::optional<int>>>;

    InsightsPeriod period = InsightsPeriod::week;
    std::optional<QDateTime> since;
    Saved saved;
    // Meetings, recordings and transcripts; not voice messages.
    double notesSeconds = 0;
    std::optional<Dictation> dictation;
    std::optional<Written> written;
    std::optional<Answers> answers;
    std::optional<Meetings> meetings;
    std::optional<Transcribe> transcribe;
    std::optional<Learned> learned;
    std::vector<AppShare> apps;
    Heatmap heatmap;
    int currentStreak = 0;
    int longestStreak = 0;
    std::optional<int> busiestHour;
    std::vector<LanguageShare> languages;
    std::vector<Phrase> phrases;
    qint64 totalWords = 0;
    double books = 0;

    bool operator==(const InsightsReport&) const = default;

    static constexpr int heatmapWeeks = 26;
    static constexpr double wordsPerBook = 80'000.0;
    static constexpr int busiestHourMinimum = 20;
    static constexpr int appsShown = 5;
    static constexpr int phrasesShown = 5;
    static constexpr double languageMinimumShare = 0.05;
    // Agent kinds that count as text the agent wrote.
    static constexpr AgentActivity::Kind writtenKinds[]
        = { AgentActivity::Kind::write, AgentActivity::Kind::reply, AgentActivity::Kind::command,
              AgentActivity::Kind::shownInWindow };

    // Pure; never fails. `now` bounds every list; the period's window shapes the sections,
    // while the streaks, the heatmap and the totals cover everything up to `now`.
    static InsightsReport build(const InsightsInput& input, InsightsPeriod period,
        const QDateTime& now, const InsightsCalendar& calendar);
    // No section, and less than a minute given back.
    bool isEmpty() const;

    // By words, most first, ties by name in code-point order; a row keeps the bundle identifier
    // of the first dictation of its name.
    static std::vector<AppRow> rankApps(const std::vector<DictationUse>& dictations);
    // At most five rows, then one "N more" row for the rest.
    static std::vector<AppShare> appsList(const std::vector<AppRow>& rows);
    // Shares of at least 5 %, largest first, then one "Other" row for the rest.
    static std::vector<LanguageShare> languageShares(const std::vector<DictationUse>& dictations);
    // Rules applied at least twice, most first, at most five; a rule without " → " is dropped.
    static std::vector<Phrase> phraseList(const std::vector<DictationUse>& dictations);
    // The hour with the most words.
    static std::optional<int> busiestHourOf(
        const std::vector<DictationUse>& dictations, const InsightsCalendar& calendar);
    static Heatmap makeHeatmap(
        const DashboardStats& stats, const QDateTime& today, const InsightsCalendar& calendar);
    // The English name of a language code, or the code itself when there is none.
    static QString languageName(const QString& tag);
};

} // namespace lumavert
