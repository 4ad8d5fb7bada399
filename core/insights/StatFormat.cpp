#include "core/insights/StatFormat.h"

#include <QLocale>

#include <cmath>

namespace lumavert::StatFormat {

QString number(qint64 value)
{
    const QString text = QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
    return text.isEmpty() ? QString::number(value) : text;
}

std::optional<QString> duration(double seconds)
{
    const qint64 minutes = std::llround(seconds / 60);
    if (minutes < 1)
        return std::nullopt;
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" m");
    if (minutes < 600 && minutes % 60 != 0)
        return QStringLiteral("%1 h %2 m").arg(minutes / 60).arg(minutes % 60);
    return number(minutes / 60) + QStringLiteral(" h");
}

std::vector<Run> runs(const QString& figure)
{
    std::vector<Run> out;
    QString piece;
    std::optional<bool> digits;
    const auto close = [&] {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            out.push_back({ *digits ? Run::Kind::number : Run::Kind::unit, trimmed });
        piece.clear();
        digits.reset();
    };
    for (const QChar c : figure) {
        if (c == QLatin1Char(' ')) {
            close();
            continue;
        }
        const bool continues = c == QLatin1Char(',') || c == QLatin1Char('.');
        const bool isDigit = c.isDigit();
        if (digits && !continues && *digits != isDigit)
            close();
        if (!digits)
            digits = isDigit;
        piece.append(c);
    }
    close();
    return out;
}

} // namespace lumavert::StatFormat
