#pragma once

#include "core/meetings/Meeting.h"
#include "core/meetings/MyNotes.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert {

// What the model is told when it writes a meeting's notes, and what is read back: the prompts
// (from a transcript, a review of a first draft, straight from a recording), their response
// schemas, the split into two halves that run side by side, and the readers of the answers.
// Pure; any thread.
namespace MeetingNotes {

// Which sections one request writes.
enum class Part { all, main, topics };

struct Result
{
    QString title;
    QString summary;
    // "Owner: task" or the bare task.
    QStringList actionItems;
    QStringList keyPoints;
    // Only from an audio answer.
    std::vector<Meeting::Segment> transcript;
    QStringList decisions;
    QStringList openQuestions;
    std::vector<Meeting::Topic> topics;
    // The answer as received; the draft the review sends back. Empty for an audio answer.
    QString json;
    bool operator==(const Result&) const = default;
};

inline constexpr int maxPeople = 20;
inline constexpr int maxTerms = 100;

QString prompt(const std::vector<Meeting::Segment>& transcript, const MyNotes& myNotes,
    const std::optional<QString>& language, const QStringList& vocabulary,
    const QStringList& people, int minutes);
QString reviewPrompt(const std::vector<Meeting::Segment>& transcript, const QString& draft,
    const std::optional<QString>& language);
QString audioPrompt(bool withYou, const QStringList& vocabulary, const MyNotes& myNotes);
QString languageLine(const std::optional<QString>& language);
// The extra paragraph of one half of a split request; none for `all`.
std::optional<QString> instruction(Part part);

QJsonObject schema();
// The full schema reduced to the half's own sections.
QJsonObject partSchema(Part part);
QJsonObject audioSchema();

// None when unreadable (no JSON object, or an empty summary).
std::optional<Result> parse(const QString& text);
// None when neither a summary nor a transcript segment was read.
std::optional<Result> parseAudio(const QString& text);
// The main answer with the topics answer's "topics" in place of its own, as compact JSON with
// sorted keys; none when the main answer is unreadable.
std::optional<QString> mergeSplitAnswers(const QString& main, const QString& topics);

} // namespace MeetingNotes
} // namespace lumavert
