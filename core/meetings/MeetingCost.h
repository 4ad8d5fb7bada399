#pragma once

#include <QDateTime>
#include <QString>

namespace lumavert {

// What a meeting costs on the person's own Gemini key, per hour, and what captions save.
namespace MeetingCost {

// Prices double from this moment on (1 January 2027, UTC).
QDateTime priceDate();
// The text part, plus the audio part unless captions replace it.
double hourlyCost(bool captions, const QDateTime& date);
double audioHourlyCost(const QDateTime& date);
// The audio part's share of an hour, to the nearest 5 %.
int captionsSavingPercent(const QDateTime& date);
// "$1,234.50"; anything up to a cent, or not a number, is "$0.01".
QString formatted(double amount);

} // namespace MeetingCost
} // namespace lumavert
