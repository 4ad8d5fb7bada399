#pragma once

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace lumavert::LocalAsk {

// What a searchable item of the user's own material is.
enum class Kind { draft, meeting, dictation, transcription };

QString rawValue(Kind kind);
std::optional<Kind> kindFromRaw(const QString& raw);
QString title(Kind kind);
const QList<Kind>& allKinds();
// Searched when nothing else is chosen: drafts, meetings and dictations.
const QSet<Kind>& defaultSet();

struct Document
{
    QString id;
    Kind kind = Kind::draft;
    // For a dictation, the application it was dictated into.
    QString title;
    QDateTime date;
    QString text;
    std::optional<QString> notes;
    std::optional<QString> transcript;
    std::optional<double> duration; // seconds
    QStringList people;
    // Shown in place of the kind's title.
    std::optional<QString> label;

    bool operator==(const Document&) const = default;
};

struct Plan
{
    QStringList terms;
    std::optional<QDateTime> from; // inclusive
    std::optional<QDateTime> to; // inclusive
    std::optional<QString> title;

    bool hasDates() const { return from.has_value() || to.has_value(); }
    bool covers(const QDateTime& date) const;

    bool operator==(const Plan&) const = default;
};

struct Hit
{
    Document document;
    QString snippet;
    double score = 0;
    bool inDates = false;

    bool operator==(const Hit&) const = default;
};

struct Gathered
{
    std::vector<Hit> hits;
    // The hits hold every document of the asked dates.
    bool wholeDates = false;

    bool operator==(const Gathered&) const = default;
};

struct Scored
{
    Document document;
    double score = 0;
};

// Question plan.
QString planPrompt(const QString& question, const QDateTime& today,
    const std::optional<QString>& conversation, const QStringList& languages);
Plan parsePlan(const QString& reply, const QString& question);
// The one tokeniser of local search: lower-cased, folded, pieces of two or more characters.
QStringList words(const QString& text);

// Gathering and scoring.
Gathered gather(
    const std::vector<Document>& documents, const Plan& plan, int limit, const QDateTime& now);
std::vector<Scored> score(
    const std::vector<Document>& documents, const Plan& plan, int limit, const QDateTime& now);
QString snippet(const Document& document, const QStringList& words, bool full);
QString excerpt(const QString& text, const QStringList& words, int maxLength);
QStringList passages(const QString& text, const QStringList& words, int maxCount, int window);

// Answer prompt, citations and captions.
using DateText = std::function<QString(const QDateTime&)>;
QString answerPrompt(const QString& question, const std::vector<Hit>& hits, bool wholeDates,
    const QDateTime& today, const std::optional<QString>& conversation, const QStringList& names);
QString sourceLine(int index, const Hit& hit, const DateText& sourceDate,
    const DateText& sourceTime, bool wholeDates);
QList<int> citations(const QString& answer, int count);
std::vector<Hit> citedHits(const QString& answer, const std::vector<Hit>& hits, bool wholeDates);
QString cleanAnswer(const QString& answer);
QString caption(const Document& document, const QDateTime& now, const QLocale& locale);
QString appName(const QString& name);
QString durationText(double seconds);

// "Thu, Oct 20, 2025".
QString sourceDateText(const QDateTime& date);
// The user's locale's short time.
QString sourceTimeText(const QDateTime& date);

} // namespace lumavert::LocalAsk
