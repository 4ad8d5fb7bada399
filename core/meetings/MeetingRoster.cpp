#include "core/meetings/MeetingRoster.h"

#include "base/Text.h"

#include "core/meetings/MeetingPiece.h"
#include "core/meetings/SpeakerMatch.h"

#include <QJsonArray>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <cmath>

namespace lumavert {
namespace {

Json::Result<QStringList> stringList(const QJsonObject& object, const QString& key)
{
    auto array = Json::requiredArray(object, key);
    if (!array)
        return tl::make_unexpected(array.error());
    QStringList out;
    for (const QJsonValue& value : *array) {
        if (!value.isString())
            return tl::make_unexpected(Json::Error { key, QStringLiteral("wrong type") });
        out.append(value.toString());
    }
    return out;
}

// Names are compared as canonically equivalent text.
QString canonical(const QString& name)
{
    return name.normalized(QString::NormalizationForm_C);
}

bool containsName(const QStringList& names, const QString& name)
{
    const QString key = canonical(name);
    return std::any_of(
        names.begin(), names.end(), [&key](const QString& n) { return canonical(n) == key; });
}

} // namespace

std::optional<QString> MeetingRoster::cleanName(const QString& raw)
{
    QString spaced;
    for (char32_t c : raw.toUcs4()) {
        const auto category = QChar::category(c);
        const bool lineBreak = (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
        if (lineBreak || category == QChar::Other_Control || category == QChar::Other_Format)
            spaced += u' ';
        else
            spaced += QChar::fromUcs4(c);
    }
    // Runs of white space fold into one space as the text is read.
    QString joined;
    joined.reserve(spaced.size());
    bool space = false;
    for (QChar c : spaced) {
        if (c.isSpace()) {
            space = true;
            continue;
        }
        if (space && !joined.isEmpty())
            joined += u' ';
        space = false;
        joined += c;
    }
    if (joined.isEmpty())
        return std::nullopt;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, joined);
    qsizetype end = joined.size();
    int count = 0;
    for (qsizetype next = finder.toNextBoundary(); next >= 0; next = finder.toNextBoundary()) {
        if (++count == 60) {
            end = next;
            break;
        }
    }
    return joined.left(end);
}

void MeetingRoster::update(const QStringList& shown, const QStringList& speakingNow, double at)
{
    // Each name is made canonical once: a long list compared against every person, or sorted,
    // would otherwise normalize the same names over and over.
    QStringList keys;
    for (const QString& person : people)
        keys << canonical(person);
    for (const QString& raw : shown) {
        if (people.size() >= maxPeople)
            break;
        const std::optional<QString> name = cleanName(raw);
        if (!name)
            continue;
        const QString key = canonical(*name);
        if (keys.contains(key))
            continue;
        people << *name;
        keys << key;
    }
    std::vector<std::pair<QString, QString>> keyed;
    for (const QString& raw : speakingNow) {
        const std::optional<QString> name = cleanName(raw);
        if (!name)
            continue;
        QString key = canonical(*name);
        if (keys.contains(key))
            keyed.emplace_back(std::move(key), *name);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
        [](const auto& a, const auto& b) { return SpeakerMatch::codePointLess(a.first, b.first); });
    QStringList speaking;
    for (const auto& [key, name] : keyed)
        speaking << name;
    if (changes.empty()) {
        if (!speaking.isEmpty())
            changes.push_back({ at, speaking });
        return;
    }
    const QStringList& last = changes.back().speaking;
    bool same = last.size() == speaking.size();
    for (qsizetype i = 0; same && i < speaking.size(); ++i)
        same = canonical(last.at(i)) == canonical(speaking.at(i));
    if (!same)
        changes.push_back({ at, speaking });
}

std::vector<MeetingRoster::Span> MeetingRoster::spans(double end) const
{
    std::vector<std::pair<QString, double>> open; // in order of opening
    std::vector<Span> out;
    for (const Change& change : changes) {
        for (auto it = open.begin(); it != open.end();) {
            if (!containsName(change.speaking, it->first)) {
                out.push_back({ it->first, std::max(0.0, it->second - 1), change.at });
                it = open.erase(it);
            } else {
                ++it;
            }
        }
        for (const QString& name : change.speaking) {
            const QString key = canonical(name);
            const bool isOpen = std::any_of(open.begin(), open.end(),
                [&key](const auto& run) { return canonical(run.first) == key; });
            if (!isOpen)
                open.emplace_back(name, change.at);
        }
    }
    for (const auto& [name, start] : open)
        out.push_back({ name, std::max(0.0, start - 1), std::max(end, start) });
    std::stable_sort(
        out.begin(), out.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    return out;
}

QString MeetingRoster::speakingTimeline(double windowStart, double windowEnd) const
{
    QStringList lines;
    for (const Span& span : spans(windowEnd)) {
        const double s = std::max(span.start, windowStart);
        const double e = std::min(span.end, windowEnd);
        if (!(e - s >= 0.5))
            continue;
        const QString name
            = me && canonical(span.name) == canonical(*me) ? QStringLiteral("You") : span.name;
        lines << MeetingTranscript::timeLabel(s - windowStart) + QChar(0x2013)
                + MeetingTranscript::timeLabel(e - windowStart) + u' ' + name;
    }
    return lines.join(u'\n');
}

QJsonObject MeetingRoster::toJson() const
{
    QJsonArray changeArray;
    for (const Change& change : changes) {
        // JSON has no form for a non-finite time; such a change cannot be told apart from 0.
        changeArray.append(
            QJsonObject { { QStringLiteral("at"), std::isfinite(change.at) ? change.at : 0.0 },
                { QStringLiteral("speaking"), QJsonArray::fromStringList(change.speaking) } });
    }
    QJsonObject object { { QStringLiteral("app"), app },
        { QStringLiteral("people"), QJsonArray::fromStringList(people) },
        { QStringLiteral("changes"), changeArray } };
    if (me)
        object.insert(QStringLiteral("me"), *me);
    return object;
}

Json::Result<MeetingRoster> MeetingRoster::fromJson(const QJsonObject& object)
{
    MeetingRoster roster;
    auto app = Json::requiredString(object, QStringLiteral("app"));
    if (!app)
        return tl::make_unexpected(app.error());
    auto people = stringList(object, QStringLiteral("people"));
    if (!people)
        return tl::make_unexpected(people.error());
    auto changes = Json::requiredArray(object, QStringLiteral("changes"));
    if (!changes)
        return tl::make_unexpected(changes.error());
    const QJsonValue me = object.value(QStringLiteral("me"));
    if (!me.isUndefined() && !me.isNull() && !me.isString())
        return tl::make_unexpected(
            Json::Error { QStringLiteral("me"), QStringLiteral("wrong type") });
    roster.app = *app;
    roster.people = *people;
    if (me.isString())
        roster.me = me.toString();
    for (const QJsonValue& value : *changes) {
        if (!value.isObject())
            return tl::make_unexpected(
                Json::Error { QStringLiteral("changes"), QStringLiteral("not an object") });
        auto at = Json::requiredDouble(value.toObject(), QStringLiteral("at"));
        if (!at)
            return tl::make_unexpected(at.error());
        auto speaking = stringList(value.toObject(), QStringLiteral("speaking"));
        if (!speaking)
            return tl::make_unexpected(speaking.error());
        roster.changes.push_back({ *at, *speaking });
    }
    return roster;
}

namespace {

// Seconds per name, in the order names were first met.
struct Seconds
{
    std::vector<std::pair<QString, double>> entries;

    void add(const QString& name, double seconds)
    {
        const QString key = canonical(name);
        for (auto& [n, s] : entries) {
            if (n == key) {
                s += seconds;
                return;
            }
        }
        entries.emplace_back(key, seconds);
    }
    double of(const QString& name) const
    {
        const QString key = canonical(name);
        for (const auto& [n, s] : entries)
            if (n == key)
                return s;
        return 0;
    }
};

} // namespace

std::vector<Meeting::Segment> MeetingRoster::nameSpeakers(
    std::vector<Meeting::Segment> segments, double end) const
{
    constexpr double longestWindow = 15;
    constexpr double selfMinimum = 3;
    constexpr double namingMinimum = 3;
    constexpr double namingShare = 0.6;

    const std::vector<Span> speaking = spans(end);
    if (speaking.empty())
        return relabelSelf(std::move(segments));

    Seconds own;
    Seconds other;
    std::vector<std::pair<QString, Seconds>> labels; // generic label → seconds per person
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (!segments[i].start)
            continue;
        const double s = *segments[i].start;
        std::optional<double> next;
        for (std::size_t j = i + 1; j < segments.size() && !next; ++j)
            if (segments[j].start && *segments[j].start > s)
                next = segments[j].start;
        const double windowEnd = std::min(s + longestWindow, next.value_or(std::max(end, s + 1)));
        const QString& speaker = segments[i].speaker;
        const bool generic = SpeakerMatch::isGeneric(speaker);
        for (const Span& span : speaking) {
            const double overlap = std::min(span.end, windowEnd) - std::max(span.start, s);
            if (!(overlap > 0))
                continue;
            (speaker == u"You" ? own : other).add(span.name, overlap);
            if (!generic)
                continue;
            const QString label = canonical(speaker);
            auto entry = std::find_if(
                labels.begin(), labels.end(), [&](const auto& e) { return e.first == label; });
            if (entry == labels.end()) {
                labels.emplace_back(label, Seconds {});
                entry = labels.end() - 1;
            }
            entry->second.add(span.name, overlap);
        }
    }

    std::set<QString> self;
    for (const auto& [name, seconds] : own.entries)
        if (seconds >= selfMinimum && seconds > 2 * other.of(name))
            self.insert(name);
    if (me)
        self.insert(canonical(*me));

    struct Candidate
    {
        QString label;
        QString person;
        double seconds = 0;
    };
    std::vector<Candidate> candidates;
    for (const auto& [label, seconds] : labels) {
        double total = 0;
        std::optional<std::pair<QString, double>> best;
        for (const auto& [person, s] : seconds.entries) {
            if (self.count(person))
                continue;
            total += s;
            if (!best || s > best->second)
                best = std::pair { person, s };
        }
        if (best && best->second >= namingMinimum && best->second >= namingShare * total)
            candidates.push_back({ label, best->first, best->second });
    }
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.seconds > b.seconds; });

    std::set<QString> existing;
    for (const Meeting::Segment& segment : segments)
        existing.insert(canonical(segment.speaker));
    std::map<QString, QString> assigned; // label → person
    std::set<QString> taken;
    for (const Candidate& candidate : candidates) {
        if (taken.count(candidate.person) || existing.count(candidate.person))
            continue;
        assigned[candidate.label] = candidate.person;
        taken.insert(candidate.person);
    }
    // The person's name as the roster spells it.
    const auto spelled = [this](const QString& key) {
        for (const QString& person : people)
            if (canonical(person) == key)
                return person;
        return key;
    };
    for (Meeting::Segment& segment : segments) {
        const auto it = assigned.find(canonical(segment.speaker));
        if (it != assigned.end())
            segment.speaker = spelled(it->second);
        if (me && canonical(segment.speaker) == canonical(*me))
            segment.speaker = QStringLiteral("You");
    }
    return segments;
}

std::vector<Meeting::Segment> MeetingRoster::relabelSelf(std::vector<Meeting::Segment> segments,
    const QStringList& people, const std::optional<QString>& ownName)
{
    if (!ownName)
        return segments;
    const auto firstWordOf = [](const QString& name) -> std::optional<QString> {
        const QStringList words = Text::splitAtWhitespace(name);
        if (words.isEmpty())
            return std::nullopt;
        return words.first();
    };
    std::optional<QString> firstWord = firstWordOf(*ownName);
    if (firstWord) {
        for (const QString& person : people) {
            const std::optional<QString> theirs = firstWordOf(person);
            if (canonical(person) != canonical(*ownName) && theirs
                && canonical(*theirs) == canonical(*firstWord)) {
                firstWord.reset();
                break;
            }
        }
    }
    const QString own = Text::foldCaseAndDiacritics(*ownName);
    const QString first = firstWord ? Text::foldCaseAndDiacritics(*firstWord) : QString();
    for (Meeting::Segment& segment : segments) {
        const QString speaker = Text::foldCaseAndDiacritics(segment.speaker);
        if (speaker == own || (firstWord && speaker == first))
            segment.speaker = QStringLiteral("You");
    }
    return segments;
}

} // namespace lumavert
