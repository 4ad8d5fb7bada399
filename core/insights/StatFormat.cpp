#include "core/insights/StatFormat.h"

#include <QLocale>

#include <cmath>

namespace lumavert {
namespace {

// Below 2^62, so that rounding and every later step stay inside a signed 64-bit integer.
constexpr double largestRounded = 4.6e18;

// Half away from zero; none for a value that is not finite, negative or too large.
std::optional<qint64> roundedCount(double value)
{
    if (!std::isfinite(value) || value < 0 || value >= largestRounded)
        return std::nullopt;
    return qint64(std::llround(value));
}

bool isHorizontalSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedHorizontally(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text.at(start)))
        ++start;
    while (end > start && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

namespace StatFormat {

QString number(qint64 value)
{
    const QString text = QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
    return text.isEmpty() ? QString::number(value) : text;
}

QString words(qint64 count)
{
    return number(count) + (count == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

std::optional<QString> duration(double seconds)
{
    // Checked before any conversion: the seconds are not to be trusted.
    if (!std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    const auto minutes = roundedCount(seconds / 60);
    if (!minutes || *minutes < 1)
        return std::nullopt;
    if (*minutes < 60)
        return QString::number(*minutes) + QStringLiteral(" m");
    const qint64 hours = *minutes / 60;
    const qint64 rest = *minutes % 60;
    if (rest != 0 && *minutes < 600)
        return QString::number(hours) + QStringLiteral(" h ") + QString::number(rest)
            + QStringLiteral(" m");
    return number(hours) + QStringLiteral(" h");
}

QString multiplier(double ratio)
{
    const qint64 tenths = std::isfinite(ratio) ? roundedCount(ratio * 10).value_or(0) : 0;
    return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10)
        + QChar(0x00D7);
}

std::vector<Run> runs(const QString& figure)
{
    std::vector<Run> out;
    QString piece;
    std::optional<Run::Kind> current;
    const auto close = [&] {
        const QString trimmed = trimmedHorizontally(piece);
        if (!trimmed.isEmpty() && current)
            out.push_back({ *current, trimmed });
        piece.clear();
        current.reset();
    };
    for (const QChar c : figure) {
        if (c == QLatin1Char(' ')) {
            close();
            continue;
        }
        Run::Kind kind = c.isNumber() ? Run::Kind::number : Run::Kind::unit;
        if (!c.isNumber() && (c == QLatin1Char(',') || c == QLatin1Char('.')))
            kind = current.value_or(Run::Kind::unit);
        if (current && *current != kind)
            close();
        piece.append(c);
        current = kind;
    }
    close();
    return out;
}

} // namespace StatFormat

namespace WeekComparison {

std::optional<int> percentUp(qint64 thisWeek, qint64 lastWeek)
{
    if (lastWeek < minimumLastWeek)
        return std::nullopt;
    const double change = double(thisWeek - lastWeek) / double(lastWeek);
    if (change < 0.05 || change > 5.0)
        return std::nullopt;
    return int(std::llround(change * 100));
}

} // namespace WeekComparison
} // namespace lumavert
