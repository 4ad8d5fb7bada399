#include "core/meetings/MeetingCost.h"

#include <QLocale>

#include <cmath>

namespace lumavert::MeetingCost {
namespace {

double textHourlyCost(const QDateTime& date)
{
    return date < priceDate() ? 0.06945 : 0.1389;
}

} // namespace

QDateTime priceDate()
{
    static const QDateTime date(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

double audioHourlyCost(const QDateTime& date)
{
    return date < priceDate() ? 0.19575 : 0.3915;
}

double hourlyCost(bool captions, const QDateTime& date)
{
    return textHourlyCost(date) + (captions ? 0 : audioHourlyCost(date));
}

int captionsSavingPercent(const QDateTime& date)
{
    const double audio = audioHourlyCost(date);
    const double share = audio / (textHourlyCost(date) + audio) * 20;
    return int(std::round(share)) * 5;
}

QString formatted(double amount)
{
    const double value = amount > 0.01 ? amount : 0.01;
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return QLatin1Char('$') + english.toString(value, 'f', 2);
}

} // namespace lumavert::MeetingCost
