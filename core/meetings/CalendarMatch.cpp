#include "core/meetings/CalendarMatch.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace lumavert::CalendarMatch {
namespace {

constexpr const char* meetingHosts[] = { "zoom.us", "meet.google.com", "teams.microsoft.com",
    "teams.live.com", "webex.com", "whereby.com", "around.co" };

double seconds(const QDateTime& from, const QDateTime& to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

std::optional<QString> capitalised(const QString& piece)
{
    for (const QChar c : piece) {
        if (c.isNumber())
            return std::nullopt;
    }
    if (piece.isEmpty())
        return std::nullopt;
    QString result = piece;
    // The first character, which may be a surrogate pair.
    const qsizetype first = result.at(0).isHighSurrogate() && result.size() > 1 ? 2 : 1;
    return result.left(first).toUpper() + result.mid(first);
}

} // namespace

std::optional<QString> firstName(const Attendee& attendee)
{
    const auto& name = attendee.name;
    const auto& email = attendee.email;
    if (name) {
        const QStringList words = name->split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty() && !words.first().contains(QLatin1Char('@')))
            return capitalised(words.first());
    }
    if (email) {
        const QStringList parts = email->split(QLatin1Char('@'), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            return std::nullopt;
        static const QRegularExpression separators(QStringLiteral("[._-]"));
        const QStringList pieces = parts.first().split(separators, Qt::SkipEmptyParts);
        if (pieces.isEmpty())
            return std::nullopt;
        return capitalised(pieces.first());
    }
    return std::nullopt;
}

bool hasMeetingLink(const Event& event)
{
    QStringList texts;
    for (const auto* field : { &event.url, &event.location, &event.notes }) {
        if (*field)
            texts.append((*field)->toLower());
    }
    const QString text = texts.join(QLatin1Char(' '));
    for (const char* host : meetingHosts) {
        if (text.contains(QLatin1String(host)))
            return true;
    }
    return false;
}

bool isCandidate(const Event& event)
{
    if (event.isAllDay)
        return false;
    const double duration = seconds(event.start, event.end);
    return duration > 0 && duration <= maxDuration
        && (!event.attendees.empty() || hasMeetingLink(event));
}

std::optional<Event> event(const QDateTime& now, const std::vector<Event>& events)
{
    const Event* best = nullptr;
    double bestDistance = 0;
    for (const auto& candidate : events) {
        if (!isCandidate(candidate))
            continue;
        const double ahead = seconds(now, candidate.start);
        if (ahead > 300 || ahead < -600 || seconds(now, candidate.end) <= 0)
            continue;
        if (!best || std::abs(ahead) < bestDistance) {
            best = &candidate;
            bestDistance = std::abs(ahead);
        }
    }
    return best ? std::optional(*best) : std::nullopt;
}

std::optional<Event> upcoming(const std::vector<Event>& events, const QDateTime& now, double within)
{
    const Event* best = nullptr;
    for (const auto& candidate : events) {
        if (!isCandidate(candidate))
            continue;
        const double ahead = seconds(now, candidate.start);
        if (ahead <= 0 || ahead > within)
            continue;
        if (!best || candidate.start < best->start)
            best = &candidate;
    }
    return best ? std::optional(*best) : std::nullopt;
}

Names names(const Event& event)
{
    Names names;
    for (const Attendee& attendee : event.attendees) {
        if (attendee.name && !attendee.name->contains(QLatin1Char('@'))) {
            const QStringList words = attendee.name->split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (!words.isEmpty())
                names.attendees.append(words.first());
        }
        if (attendee.email)
            names.emails.append(*attendee.email);
    }
    return names;
}

} // namespace lumavert::CalendarMatch
