#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumavert {

struct Meeting;

// The demo call of the guided meetings tour: a colleague's launch update, its timed lines, the
// audio it is played from and the notes the tour shows as its result.
struct TourScript
{
    enum class Language { english, persian };

    struct Line
    {
        QString text;
        double start = 0;
        double end = 0;
        bool operator==(const Line&) const = default;
    };
    // A line as a meeting transcript holds it: who said it, what, and from when.
    struct Segment
    {
        QString speaker;
        QString text;
        double start = 0;
        bool operator==(const Segment&) const = default;
    };

    Language language = Language::english;
    QString speaker;
    QString audio;
    QList<Line> lines;
    QString missed;
    int missedAfter = 5;
    QString title;
    QString summary;
    QStringList keyPoints;
    QStringList decisions;
    QStringList actionItems;
    QStringList openQuestions;

    static const TourScript& english();
    static const TourScript& persian();
    static QString rawValue(Language language);
    // Exactly "en" or "fa".
    static std::optional<Language> languageFromRaw(const QString& raw);
    // Pairs texts with times position by position; the longer list's extra entries are dropped.
    static QList<Line> pair(
        const QStringList& texts, const QList<std::pair<double, double>>& times);

    QList<Segment> segments() const;
    // The demo meeting's record as the tour shows it: its transcript, then its notes, ready.
    void writeTranscript(Meeting& record) const;
    void writeNotes(Meeting& record) const;
    // The call's audio ("Tour/<audio>.m4a" among the application's data), if it is there.
    std::optional<QString> audioPath() const;
};

} // namespace lumavert
