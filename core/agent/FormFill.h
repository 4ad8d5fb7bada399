#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumavert::FormFill {

// Field index (from 0) → text to type.
using Answers = QMap<int, QString>;
// Snippet trigger → expansion.
using Details = QMap<QString, QString>;

bool isSensitiveField(const QString& label);
QString prompt(const QStringList& labels, const QString& userName, const Details& details,
    const QString& spoken);
// The parsed reply without the values that do not come from the user's own name or details.
Answers answers(const QString& reply, const QStringList& labels, const QString& userName,
    const Details& details);
Answers parseReply(const QString& reply, const QStringList& labels);
bool isGrounded(const QString& value, const QString& userName, const Details& details);
std::optional<int> nextFieldIndex(const QStringList& labels, const QSet<int>& handled);
bool stillFilled(const std::optional<QString>& current, const QString& filled);
// Whether a field that was typed `value` holds it: as typed, or as the field formats it (a phone
// number or a date with its spaces and marks changed, letters in another case).
bool holdsValue(const QString& current, const QString& value);
bool isRightToLeft(const QString& text);

QString progressText(int done, int total);
QString progressResult(int done, int total, bool stopped);
QString resultMessage(int filled, int total, const QStringList& leftEmpty);
QString clearedText(int cleared, int total);
QString noDetailsMessage();
QString cannotTypeMessage();

} // namespace lumavert::FormFill
