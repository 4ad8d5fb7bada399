#pragma once

#include <QList>
#include <QString>

#include <vector>

namespace lumavert::TranscriptDiff {

// A run of the spoken text; `isCut` when none of its words survived in the finished text.
struct Segment
{
    QString text;
    bool isCut = false;
    bool operator==(const Segment&) const = default;
};

struct Token
{
    // The word with the white space that follows it.
    QString raw;
    // The word lower-cased, letters and digits only.
    QString key;
    bool operator==(const Token&) const = default;
};

QString key(const QString& word);
QList<Token> tokens(const QString& text);
// For each spoken token, whether it is part of the longest common subsequence of keys.
std::vector<bool> keptMask(const QList<Token>& spoken, const QList<Token>& finished);
QList<Segment> segments(const QString& spoken, const QString& finished);

} // namespace lumavert::TranscriptDiff
