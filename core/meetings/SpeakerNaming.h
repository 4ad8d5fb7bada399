#pragma once

#include "core/meetings/Meeting.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert {

// Names for the voices still labelled "Speaker n" after matching, from clues a model lists in
// what is said; the tally of the clues is ours, with fixed weights. Pure; sends nothing.
namespace SpeakerNaming {

enum class Kind { introducesSelf, introduced, answersToName, calledByName, notThem };

// In the schema's order.
const std::vector<Kind>& allKinds();
QString wireValue(Kind kind);
std::optional<Kind> kindFromWire(const QString& wire);

struct Clue
{
    QString label;
    QString name;
    Kind kind = Kind::calledByName;
    bool operator==(const Clue&) const = default;
};

struct Result
{
    // Applied at once.
    QMap<QString, QString> sure;
    // Offered to the user to confirm.
    QMap<QString, QString> guesses;
    bool operator==(const Result&) const = default;
    bool isEmpty() const { return sure.isEmpty() && guesses.isEmpty(); }
};

// Answers larger than this are not read.
constexpr qsizetype maxAnswerBytes = 1 << 20;

bool hasGenericLabels(const std::vector<Meeting::Segment>& segments);
// `people`: the names on the call or invited, without the user; may be empty.
QString prompt(const std::vector<Meeting::Segment>& segments, const QStringList& people);
const QJsonObject& schema();
const QStringList& models();
QString thinking();

// Nothing for an unreadable answer; the usable clues in answer order otherwise.
std::optional<std::vector<Clue>> parse(const QString& answer);
Result tally(const std::vector<Clue>& clues, const std::vector<Meeting::Segment>& segments,
    const QStringList& people);
std::vector<Meeting::Segment> rename(
    std::vector<Meeting::Segment> segments, const QMap<QString, QString>& names);

} // namespace SpeakerNaming
} // namespace lumavert
