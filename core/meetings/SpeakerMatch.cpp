#include "core/meetings/SpeakerMatch.h"

#include "base/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <set>

namespace lumavert::SpeakerMatch {
namespace {

const QString kYou = QStringLiteral("You");

struct Pair
{
    qint64 part = 0;
    QString label;
};

std::vector<Pair> pairsOf(const std::vector<MeetingPiece>& pieces)
{
    std::vector<Pair> pairs;
    for (const MeetingPiece& piece : pieces)
        for (const Meeting::Segment& segment : piece.segments)
            pairs.push_back({ piece.index, segment.speaker });
    return pairs;
}

const QString* personOf(const Assignment& assignment, const Pair& pair)
{
    const auto part = assignment.find(pair.part);
    if (part == assignment.end())
        return nullptr;
    const auto label = part->second.find(nameKey(pair.label));
    return label == part->second.end() ? nullptr : &label->second;
}

QSet<QString> keysOf(const QSet<QString>& names)
{
    QSet<QString> keys;
    for (const QString& name : names)
        keys.insert(nameKey(name));
    return keys;
}

// Label → count, kept in first-seen order so that the choice below reads deterministically.
using Counts = std::vector<std::pair<QString, int>>;

void count(Counts& counts, const QString& label)
{
    for (auto& [l, n] : counts) {
        if (l == label) {
            ++n;
            return;
        }
    }
    counts.emplace_back(label, 1);
}

// The label with the highest count; on a tie the first in code-point order.
std::optional<QString> mostCounted(const Counts& counts)
{
    std::optional<QString> best;
    int bestCount = 0;
    for (const auto& [label, n] : counts) {
        if (!best || n > bestCount || (n == bestCount && codePointLess(label, *best))) {
            best = label;
            bestCount = n;
        }
    }
    return best;
}

bool segmentsIn(const MeetingPiece& piece)
{
    return !piece.segments.empty();
}

bool blankPerson(const QString& person)
{
    for (QChar c : person) {
        if (c != u'\t' && c.category() != QChar::Separator_Space)
            return false;
    }
    return true;
}

struct Person
{
    QString letter;
    std::optional<QString> label;
};

} // namespace

bool isGeneric(const QString& label)
{
    // Labels come from a model's answer: the step limit bounds even this simple pattern.
    static const IcuRegex generic(QStringLiteral("Speaker( \\d+)?"), IcuRegex::NoOptions, 50);
    return generic.matchesWhole(label);
}

QString nameKey(const QString& name)
{
    return name.normalized(QString::NormalizationForm_C);
}

bool codePointLess(const QString& a, const QString& b)
{
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

bool isNeeded(const std::vector<MeetingPiece>& pieces)
{
    if (std::count_if(pieces.begin(), pieces.end(), segmentsIn) < 2)
        return false;
    std::set<QString> labels;
    for (const Pair& pair : pairsOf(pieces))
        labels.insert(nameKey(pair.label));
    return labels.size() >= 2;
}

bool isNeeded(const std::vector<MeetingPiece>& pieces, const QSet<QString>& knownNames)
{
    if (std::count_if(pieces.begin(), pieces.end(), segmentsIn) < 2)
        return false;
    const QSet<QString> known = keysOf(knownNames);
    std::set<QString> labels;
    for (const Pair& pair : pairsOf(pieces)) {
        const QString key = nameKey(pair.label);
        if (key != kYou && !known.contains(key))
            labels.insert(key);
    }
    return labels.size() >= 2;
}

QString prompt(const std::vector<MeetingPiece>& pieces)
{
    QStringList blocks;
    for (const MeetingPiece& piece : pieces) {
        if (piece.segments.empty())
            continue;
        QStringList lines { QStringLiteral("Part %1:").arg(piece.index) };
        for (const Meeting::Segment& segment : piece.segments)
            lines << segment.speaker + QStringLiteral(": ") + segment.text;
        blocks << lines.join(u'\n');
    }
    return QString::fromUtf8(
               "This meeting transcript was made in parts, and each part labelled its voices on "
               "its own: \"Speaker 1\" in one part may be the person called \"Speaker 2\" in "
               "another. Decide, for every part, which label is which person, using what people "
               "say: names and how they address each other, who asks and who answers, each "
               "person's role, knowledge and opinions, what they said earlier, and how the "
               "conversation carries on across the end of one part and the start of the next. "
               "Call the people \"A\", \"B\", \"C\", \u2026 the same way in every part; A is the "
               "first person who speaks in the first part. Return JSON only: for every part, "
               "each label used in it and the person it is.\n\n")
        + blocks.join(QStringLiteral("\n\n"));
}

const QJsonObject& schema()
{
    static const QJsonObject value = [] {
        const QJsonObject string { { QStringLiteral("type"), QStringLiteral("STRING") } };
        const QJsonObject label { { QStringLiteral("type"), QStringLiteral("OBJECT") },
            { QStringLiteral("properties"),
                QJsonObject {
                    { QStringLiteral("label"), string }, { QStringLiteral("person"), string } } },
            { QStringLiteral("required"),
                QJsonArray { QStringLiteral("label"), QStringLiteral("person") } } };
        const QJsonObject part { { QStringLiteral("type"), QStringLiteral("OBJECT") },
            { QStringLiteral("properties"),
                QJsonObject {
                    { QStringLiteral("part"),
                        QJsonObject { { QStringLiteral("type"), QStringLiteral("INTEGER") } } },
                    { QStringLiteral("labels"),
                        QJsonObject { { QStringLiteral("type"), QStringLiteral("ARRAY") },
                            { QStringLiteral("items"), label } } } } },
            { QStringLiteral("required"),
                QJsonArray { QStringLiteral("part"), QStringLiteral("labels") } } };
        return QJsonObject { { QStringLiteral("type"), QStringLiteral("OBJECT") },
            { QStringLiteral("properties"),
                QJsonObject { { QStringLiteral("parts"),
                    QJsonObject { { QStringLiteral("type"), QStringLiteral("ARRAY") },
                        { QStringLiteral("items"), part } } } } },
            { QStringLiteral("required"), QJsonArray { QStringLiteral("parts") } } };
    }();
    return value;
}

const QStringList& models()
{
    static const QStringList list { QStringLiteral("gemini-3.8-flash"),
        QStringLiteral("gemini-3.5-flash"), QStringLiteral("gemini-3.5-flash-lite") };
    return list;
}

QString thinking()
{
    return QStringLiteral("low");
}

std::optional<Assignment> parse(const QString& answer)
{
    const QByteArray bytes = answer.toUtf8();
    if (bytes.size() > maxAnswerBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue parts = document.object().value(QStringLiteral("parts"));
    if (!parts.isArray())
        return std::nullopt;
    const QJsonArray array = parts.toArray();
    if (!std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isObject(); }))
        return std::nullopt;
    Assignment assignment;
    for (const QJsonValue& element : array) {
        const QJsonObject object = element.toObject();
        const QJsonValue part = object.value(QStringLiteral("part"));
        const double number = part.toDouble();
        // Integral and well inside the range of a piece index.
        if (!part.isDouble() || std::floor(number) != number || std::abs(number) > 1e15)
            continue;
        for (const QJsonValue& entry : object.value(QStringLiteral("labels")).toArray()) {
            const QJsonValue label = entry.toObject().value(QStringLiteral("label"));
            const QJsonValue person = entry.toObject().value(QStringLiteral("person"));
            if (!label.isString() || !person.isString() || blankPerson(person.toString()))
                continue;
            assignment[qint64(number)][nameKey(label.toString())] = person.toString();
        }
    }
    std::erase_if(assignment, [](const auto& part) { return part.second.empty(); });
    if (assignment.empty())
        return std::nullopt;
    return assignment;
}

std::vector<MeetingPiece> apply(const Assignment& assignment, std::vector<MeetingPiece> pieces)
{
    const std::vector<Pair> pairs = pairsOf(pieces);
    if (pairs.empty())
        return pieces;
    const auto covered = std::count_if(pairs.begin(), pairs.end(),
        [&](const Pair& pair) { return personOf(assignment, pair) != nullptr; });
    if (2 * covered < qsizetype(pairs.size()))
        return pieces;

    std::vector<Person> persons;
    std::vector<Counts> counts;
    const auto indexOf = [&](const QString& letter) {
        for (std::size_t i = 0; i < persons.size(); ++i)
            if (persons[i].letter == letter)
                return i;
        persons.push_back({ letter, std::nullopt });
        counts.emplace_back();
        return persons.size() - 1;
    };
    for (const Pair& pair : pairs) {
        const QString* person = personOf(assignment, pair);
        if (!person)
            continue;
        const std::size_t i = indexOf(*person);
        if (!isGeneric(pair.label))
            count(counts[i], pair.label);
    }
    std::set<QString> taken;
    for (std::size_t i = 0; i < persons.size(); ++i) {
        const std::optional<QString> label = mostCounted(counts[i]);
        if (label && taken.insert(nameKey(*label)).second)
            persons[i].label = *label;
    }
    int counter = 1;
    for (Person& person : persons) {
        if (person.label)
            continue;
        while (taken.count(QStringLiteral("Speaker %1").arg(counter)))
            ++counter;
        person.label = QStringLiteral("Speaker %1").arg(counter);
        taken.insert(*person.label);
    }
    for (MeetingPiece& piece : pieces) {
        for (Meeting::Segment& segment : piece.segments) {
            if (const QString* letter = personOf(assignment, { piece.index, segment.speaker }))
                segment.speaker = *persons[indexOf(*letter)].label;
        }
    }
    return pieces;
}

std::vector<MeetingPiece> apply(
    const Assignment& assignment, std::vector<MeetingPiece> pieces, const QSet<QString>& knownNames)
{
    const QSet<QString> known = keysOf(knownNames);
    const auto keeps = [&](const QString& label) {
        const QString key = nameKey(label);
        return key == kYou || known.contains(key);
    };
    const std::vector<Pair> pairs = pairsOf(pieces);
    if (assignment.empty())
        return pieces;
    bool anyRelevant = false;
    for (const Pair& pair : pairs) {
        if (keeps(pair.label))
            continue;
        anyRelevant = true;
        if (!personOf(assignment, pair))
            return pieces;
    }
    if (!anyRelevant)
        return pieces;

    std::set<QString> users;
    std::vector<Person> persons;
    std::vector<Counts> otherCounts;
    const auto find = [&](const QString& letter) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < persons.size(); ++i)
            if (persons[i].letter == letter)
                return i;
        return std::nullopt;
    };
    // Counted also for letters that never join the person list.
    std::map<QString, Counts> knownByLetter;
    for (const Pair& pair : pairs) {
        const QString* letter = personOf(assignment, pair);
        if (!letter)
            continue;
        const QString key = nameKey(pair.label);
        if (key == kYou) {
            users.insert(*letter);
        } else if (known.contains(key)) {
            count(knownByLetter[*letter], pair.label);
        } else {
            std::optional<std::size_t> i = find(*letter);
            if (!i) {
                persons.push_back({ *letter, std::nullopt });
                otherCounts.emplace_back();
                i = persons.size() - 1;
            }
            if (!isGeneric(pair.label))
                count(otherCounts[*i], pair.label);
        }
    }
    for (const Person& person : persons)
        if (users.count(person.letter))
            return pieces;

    std::set<QString> taken;
    for (const Pair& pair : pairs)
        if (keeps(pair.label))
            taken.insert(nameKey(pair.label));
    std::set<QString> held;
    for (Person& person : persons) {
        const auto counts = knownByLetter.find(person.letter);
        if (counts == knownByLetter.end())
            continue;
        const std::optional<QString> name = mostCounted(counts->second);
        if (name && held.insert(nameKey(*name)).second)
            person.label = *name;
    }
    for (std::size_t i = 0; i < persons.size(); ++i) {
        if (persons[i].label)
            continue;
        const std::optional<QString> label = mostCounted(otherCounts[i]);
        if (label && !taken.count(nameKey(*label)) && held.insert(nameKey(*label)).second)
            persons[i].label = *label;
    }
    taken.insert(held.begin(), held.end());
    int number = 1;
    for (Person& person : persons) {
        if (person.label)
            continue;
        while (taken.count(QStringLiteral("Speaker %1").arg(number)))
            ++number;
        person.label = QStringLiteral("Speaker %1").arg(number);
        taken.insert(*person.label);
    }
    for (MeetingPiece& piece : pieces) {
        for (Meeting::Segment& segment : piece.segments) {
            if (keeps(segment.speaker))
                continue;
            const QString* letter = personOf(assignment, { piece.index, segment.speaker });
            segment.speaker = *persons[*find(*letter)].label;
        }
    }
    return pieces;
}

} // namespace lumavert::SpeakerMatch
