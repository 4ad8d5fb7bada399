#pragma once

#include "core/meetings/MeetingPiece.h"

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace lumavert {

// One person carries one label across a meeting whose pieces each numbered their voices on their
// own: the model request, the reading of its answer and the relabelling. Pure; sends nothing.
namespace SpeakerMatch {

// Part number (a piece's index) → label as it stands in that piece → the model's person letter.
using Assignment = std::map<qint64, std::map<QString, QString>>;

// Answers larger than this are not read.
constexpr qsizetype maxAnswerBytes = 1 << 20;

// "Speaker" alone or "Speaker", one space and digits: a voice the transcription did not name.
bool isGeneric(const QString& label);
// Names compared as canonically equivalent text: the keys of `knownNames` and every lookup.
QString nameKey(const QString& name);
// Plain string order by Unicode code points.
bool codePointLess(const QString& a, const QString& b);

bool isNeeded(const std::vector<MeetingPiece>& pieces);
// Labels that are "You" or among `knownNames` do not count.
bool isNeeded(const std::vector<MeetingPiece>& pieces, const QSet<QString>& knownNames);

QString prompt(const std::vector<MeetingPiece>& pieces);
const QJsonObject& schema();
const QStringList& models();
QString thinking();

// Nothing for an unreadable answer or one that assigns no label.
std::optional<Assignment> parse(const QString& answer);

// The pieces relabelled, or unchanged when the answer covers under half of the segments.
std::vector<MeetingPiece> apply(const Assignment& assignment, std::vector<MeetingPiece> pieces);
// The pieces relabelled, or unchanged unless every segment that is not "You" or a known name is
// answered and no person holds both the user's voice and a call voice.
std::vector<MeetingPiece> apply(const Assignment& assignment, std::vector<MeetingPiece> pieces,
    const QSet<QString>& knownNames);

} // namespace SpeakerMatch
} // namespace lumavert
