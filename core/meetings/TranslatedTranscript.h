#pragma once

#include "base/Json.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <limits>
#include <optional>
#include <vector>

namespace lumavert {

class MeetingStore;

// One live translation of a call: rows of what a speaker said, heard and translated, grown from
// two streams of fragments; "translation.json" in the meeting's folder.
struct TranslatedTranscript
{
    struct Row
    {
        qint64 id = 0;
        QString speaker;
        double start = 0;
        QString original;
        QString translated;
        std::optional<QString> language;
        bool operator==(const Row&) const = default;
    };

    static constexpr double rowGap = 1.6;
    static constexpr int rowLength = 320;
    static QString others() { return QStringLiteral("Others"); }

    TranslatedTranscript() = default;
    explicit TranslatedTranscript(QString target)
        : target(std::move(target))
    {
    }

    QString target;
    std::vector<Row> rows;
    // Recording-clock time of the last text added; never stored.
    double lastAt = -std::numeric_limits<double>::infinity();
    bool operator==(const TranslatedTranscript&) const = default;

    // Heard text for `speaker` at `at`; the finished sentence at its start stays with
    // `previous`, who was speaking a moment before.
    void hear(const QString& text, const std::optional<QString>& language, const QString& speaker,
        double at, const std::optional<QString>& previous = std::nullopt);
    // Translated text; it goes to the previous row when that row's sentence is unfinished and
    // the speaker changed under 4 s ago.
    void addTranslation(const QString& text, double at);
    std::vector<Row> nonEmptyRows() const;

    // The UTF-16 offset just after the first sentence end that a letter follows.
    static std::optional<qsizetype> sentenceBreak(const QString& text);
    bool startsNewRow(const QString& speaker, double at) const;

    QJsonObject toJson() const;
    static Json::Result<TranslatedTranscript> fromJson(const QJsonObject& object);
    // Nothing for a missing, unreadable or malformed file.
    static std::optional<TranslatedTranscript> load(const QUuid& id, const MeetingStore& store);
    // Best effort; nothing is written when a row's start is not a finite number.
    static void save(
        const TranslatedTranscript& transcript, const QUuid& id, const MeetingStore& store);

private:
    void appendHeard(const QString& text, const std::optional<QString>& language,
        const QString& speaker, double at);
};

} // namespace lumavert
