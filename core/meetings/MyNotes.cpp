#include "core/meetings/MyNotes.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <deque>

namespace lumavert {
namespace {

QStringView trimmedOfSpacesAndTabs(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(text.at(first)))
        ++first;
    while (last > first && blank(text.at(last - 1)))
        --last;
    return QStringView(text).mid(first, last - first);
}

} // namespace

QString MyNotes::text() const
{
    QStringList texts;
    for (const Line& line : lines)
        texts << line.text;
    return texts.join(u'\n');
}

std::vector<MyNotes::Line> MyNotes::update(
    const std::vector<Line>& current, const QString& edited, std::optional<double> at)
{
    // Each text's unused old lines, first first: a pasted long note stays linear.
    QHash<QString, std::deque<const Line*>> pool;
    for (const Line& line : current)
        pool[line.text].push_back(&line);
    std::vector<Line> out;
    for (const QString& piece : edited.split(u'\n')) {
        const auto reused = pool.find(piece);
        if (reused != pool.end() && !reused->empty()) {
            out.push_back(*reused->front());
            reused->pop_front();
        } else {
            out.push_back({ piece, trimmedOfSpacesAndTabs(piece).isEmpty() ? std::nullopt : at });
        }
    }
    return out;
}

bool MyNotes::isBlank() const
{
    for (const Line& line : lines) {
        if (!trimmedOfSpacesAndTabs(line.text).isEmpty())
            return false;
    }
    return true;
}

QStringList MyNotes::timedLines() const
{
    QStringList out;
    for (const Line& line : lines) {
        if (trimmedOfSpacesAndTabs(line.text).isEmpty())
            continue;
        if (!line.at) {
            out.append(line.text);
            continue;
        }
        // Clamped so that the cast stays defined; no meeting runs for 30,000 years.
        const double at = std::isfinite(*line.at) ? std::clamp(*line.at, 0.0, 1e12) : 0.0;
        const qint64 whole = qint64(at);
        out.append(QString::asprintf("[%02lld:%02lld] ", whole / 60, whole % 60) + line.text);
    }
    return out;
}

QJsonObject MyNotes::toJson() const
{
    QJsonArray array;
    for (const Line& line : lines) {
        QJsonObject object { { QStringLiteral("text"), line.text } };
        if (line.at && std::isfinite(*line.at))
            object.insert(QStringLiteral("at"), *line.at);
        array.append(object);
    }
    return { { QStringLiteral("lines"), array } };
}

Json::Result<MyNotes> MyNotes::fromJson(const QJsonObject& object)
{
    auto array = Json::requiredArray(object, QStringLiteral("lines"));
    if (!array)
        return tl::make_unexpected(array.error());
    MyNotes notes;
    for (const QJsonValue& value : *array) {
        if (!value.isObject())
            return tl::make_unexpected(Json::Error { QStringLiteral("lines"), "not an object" });
        const QJsonObject line = value.toObject();
        auto text = Json::requiredString(line, QStringLiteral("text"));
        if (!text)
            return tl::make_unexpected(text.error());
        const QJsonValue at = line.value(QStringLiteral("at"));
        if (!at.isUndefined() && !at.isNull() && !at.isDouble())
            return tl::make_unexpected(Json::Error { QStringLiteral("at"), "wrong type" });
        notes.lines.push_back(
            { *text, at.isDouble() ? std::optional(at.toDouble()) : std::nullopt });
    }
    return notes;
}

} // namespace lumavert
