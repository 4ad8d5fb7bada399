#include "core/meetings/SpeakerNaming.h"

#include "base/Text.h"
#include "core/meetings/SpeakerMatch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <algorithm>
#include <map>

namespace lumavert::SpeakerNaming {
namespace {

using SpeakerMatch::nameKey;

QString fold(const QString& text)
{
    return Text::foldCaseAndDiacritics(nameKey(text));
}

QStringList wordsOf(const QString& text)
{
    return Text::splitAtWhitespace(text);
}

struct Tally
{
    QString key;
    QString name;
    bool known = false;
    int strong = 0;
    int medium = 0;
    int weak = 0;
    bool against = false;

    bool isCandidate() const { return !against && strong + medium + weak > 0; }
    int score() const { return 3 * strong + 2 * medium + weak; }
};

struct Pick
{
    QString label;
    QString key;
    QString name;
    int score = 0;
    bool sure = false;
};

std::optional<Pick> pickOf(const QString& label, const std::vector<Tally>& tallies)
{
    std::vector<const Tally*> candidates;
    for (const Tally& tally : tallies)
        if (tally.isCandidate())
            candidates.push_back(&tally);
    if (candidates.empty())
        return std::nullopt;
    if (candidates.size() == 1) {
        const Tally& only = *candidates.front();
        if (only.strong >= 1 || only.medium >= 2 || (only.medium == 1 && only.known))
            return Pick { label, only.key, only.name, 100, true };
        return Pick { label, only.key, only.name, only.score(), false };
    }
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const Tally* a, const Tally* b) { return a->score() > b->score(); });
    if (candidates[0]->score() == candidates[1]->score())
        return std::nullopt;
    return Pick { label, candidates[0]->key, candidates[0]->name, candidates[0]->score(), false };
}

} // namespace

const std::vector<Kind>& allKinds()
{
    static const std::vector<Kind> kinds { Kind::introducesSelf, Kind::introduced,
        Kind::answersToName, Kind::calledByName, Kind::notThem };
    return kinds;
}

QString wireValue(Kind kind)
{
    switch (kind) {
    case Kind::introducesSelf:
        return QStringLiteral("introduces_self");
    case Kind::introduced:
        return QStringLiteral("introduced");
    case Kind::answersToName:
        return QStringLiteral("answers_to_name");
    case Kind::calledByName:
        return QStringLiteral("called_by_name");
    case Kind::notThem:
        return QStringLiteral("not_them");
    }
    return {};
}

std::optional<Kind> kindFromWire(const QString& wire)
{
    for (Kind kind : allKinds())
        if (wireValue(kind) == wire)
            return kind;
    return std::nullopt;
}

bool hasGenericLabels(const std::vector<Meeting::Segment>& segments)
{
    return std::any_of(segments.begin(), segments.end(),
        [](const Meeting::Segment& s) { return SpeakerMatch::isGeneric(s.speaker); });
}

QString prompt(const std::vector<Meeting::Segment>& segments, const QStringList& people)
{
    QString text = QString::fromUtf8(
        "Who is each voice in this transcript? The voices are labelled \"Speaker 1\", \"Speaker "
        "2\", and so on. List the clues in what is said that tell a voice's name. Only these "
        "count:\n- introduces_self: the voice says its own name (\"I'm Nelia\", \"Nelia here\", "
        "\"my name is Nelia\").\n- introduced: another voice presents them by name and they "
        "speak next (\"Nelia, over to you\", \"this is Ali, our designer\").\n- answers_to_name: "
        "another voice speaks to them by name and this voice is the one that answers (\"What do "
        "you think, Ali?\" and the next line, from this voice, answers it).\n- called_by_name: "
        "another voice speaks to them by name, but it isn't clear this voice is the one who "
        "answers.\n- not_them: this voice speaks about someone by name in a way that shows it "
        "isn't them (\"I'll ask Nelia\", \"Nelia and I\").\nThese are not clues: names of people "
        "who are only talked about, titles or forms of address without a name (Mr, Dr, boss, "
        "\u0627\u0633\u062a\u0627\u062f, \u0622\u0642\u0627\u06cc "
        "\u0645\u0647\u0646\u062f\u0633), names read out from a document, table or screen, and "
        "guesses from someone's role or what they know.\nFor each clue give the voice's label, "
        "the person's name as it is written in the transcript (the name alone, without a word or "
        "ending joined to it: \"\u0639\u0644\u06cc\" from "
        "\"\u0639\u0644\u06cc\u200c\u0627\u0645\", \"Nelia\" from \"Nelia's\"), and the kind. "
        "Return JSON only. If there are no clues, return an empty list.\n\n");
    if (!people.isEmpty())
        text += QStringLiteral("These people are on this call or were invited: ")
            + people.join(QStringLiteral(", "))
            + QString::fromUtf8(
                ". When a clue's name is one of them (in any spelling or script, a first name, or "
                "a family name after a title such as \u0622\u0642\u0627\u06cc or Mr), give the "
                "name exactly as listed here instead. A name not on this list is given as it is "
                "written in the transcript.\n");
    QStringList lines;
    for (const Meeting::Segment& segment : segments)
        lines << segment.speaker + QStringLiteral(": ") + segment.text;
    return text + lines.join(u'\n');
}

const QJsonObject& schema()
{
    static const QJsonObject value = [] {
        const QJsonObject string { { QStringLiteral("type"), QStringLiteral("STRING") } };
        QJsonArray kinds;
        for (Kind kind : allKinds())
            kinds.append(wireValue(kind));
        const QJsonObject clue { { QStringLiteral("type"), QStringLiteral("OBJECT") },
            { QStringLiteral("properties"),
                QJsonObject { { QStringLiteral("label"), string },
                    { QStringLiteral("name"), string },
                    { QStringLiteral("kind"),
                        QJsonObject { { QStringLiteral("type"), QStringLiteral("STRING") },
                            { QStringLiteral("enum"), kinds } } } } },
            { QStringLiteral("required"),
                QJsonArray {
                    QStringLiteral("label"), QStringLiteral("name"), QStringLiteral("kind") } } };
        return QJsonObject { { QStringLiteral("type"), QStringLiteral("OBJECT") },
            { QStringLiteral("properties"),
                QJsonObject { { QStringLiteral("clues"),
                    QJsonObject { { QStringLiteral("type"), QStringLiteral("ARRAY") },
                        { QStringLiteral("items"), clue } } } } },
            { QStringLiteral("required"), QJsonArray { QStringLiteral("clues") } } };
    }();
    return value;
}

const QStringList& models()
{
    return SpeakerMatch::models();
}

QString thinking()
{
    return QStringLiteral("low");
}

std::optional<std::vector<Clue>> parse(const QString& answer)
{
    const QByteArray bytes = answer.toUtf8();
    if (bytes.size() > maxAnswerBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || document.object().isEmpty())
        return std::nullopt;
    const QJsonValue clues = document.object().value(QStringLiteral("clues"));
    if (!clues.isArray())
        return std::nullopt;
    const QJsonArray array = clues.toArray();
    if (!std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isObject(); }))
        return std::nullopt;
    std::vector<Clue> out;
    for (const QJsonValue& element : array) {
        const QJsonObject object = element.toObject();
        const QJsonValue label = object.value(QStringLiteral("label"));
        const QJsonValue name = object.value(QStringLiteral("name"));
        const QJsonValue kind = object.value(QStringLiteral("kind"));
        if (!label.isString() || !name.isString() || !kind.isString())
            continue;
        const std::optional<Kind> known = kindFromWire(kind.toString());
        const QString trimmed = name.toString().trimmed();
        if (!known || trimmed.isEmpty())
            continue;
        out.push_back({ label.toString(), trimmed, *known });
    }
    return out;
}

Result tally(const std::vector<Clue>& clues, const std::vector<Meeting::Segment>& segments,
    const QStringList& people)
{
    QSet<QString> generic;
    QSet<QString> namedFolds;
    QStringList spoken;
    for (const Meeting::Segment& segment : segments) {
        spoken << segment.text;
        const QString key = nameKey(segment.speaker);
        if (SpeakerMatch::isGeneric(key)) {
            generic.insert(key);
        } else if (key != u"You") {
            namedFolds.insert(fold(key));
            for (const QString& word : wordsOf(key))
                namedFolds.insert(fold(word));
        }
    }
    const QString spokenFold = fold(spoken.join(u'\n'));
    QSet<QString> peopleKeys;
    for (const QString& person : people)
        peopleKeys.insert(nameKey(person));

    // Label → its tallies in the order their first clue came.
    std::map<QString, std::vector<Tally>> tallies;
    std::vector<QString> labelOrder;
    for (const Clue& clue : clues) {
        const QString label = nameKey(clue.label);
        const QString folded = fold(clue.name);
        if (!generic.contains(label) || folded.isEmpty())
            continue;
        if (!spokenFold.contains(folded) && !peopleKeys.contains(nameKey(clue.name)))
            continue;
        if (namedFolds.contains(folded))
            continue;

        QStringList matching;
        for (const QString& person : people) {
            const QStringList words = wordsOf(person);
            if (fold(person) == folded
                || std::any_of(words.begin(), words.end(),
                    [&](const QString& w) { return fold(w) == folded; }))
                matching << person;
        }
        const bool known = matching.size() == 1;
        const QString name = known ? matching.front() : clue.name;
        // A clue that resolved to a listed person counts under that person, so "Ali" and
        // "Ali Rezaei" for one voice add up.
        const QString key = known ? fold(name) : folded;

        std::vector<Tally>& forLabel = tallies[label];
        if (forLabel.empty())
            labelOrder.push_back(label);
        auto tally = std::find_if(
            forLabel.begin(), forLabel.end(), [&](const Tally& t) { return t.key == key; });
        if (tally == forLabel.end()) {
            forLabel.push_back({ key, name, known, 0, 0, 0, false });
            tally = forLabel.end() - 1;
        }
        switch (clue.kind) {
        case Kind::introducesSelf:
        case Kind::introduced:
            ++tally->strong;
            break;
        case Kind::answersToName:
            ++tally->medium;
            break;
        case Kind::calledByName:
            ++tally->weak;
            break;
        case Kind::notThem:
            tally->against = true;
            break;
        }
    }

    std::vector<Pick> picks;
    for (const QString& label : labelOrder)
        if (std::optional<Pick> pick = pickOf(label, tallies[label]))
            picks.push_back(*pick);

    Result result;
    std::vector<QString> keyOrder;
    for (const Pick& pick : picks)
        if (std::find(keyOrder.begin(), keyOrder.end(), pick.key) == keyOrder.end())
            keyOrder.push_back(pick.key);
    for (const QString& key : keyOrder) {
        std::vector<const Pick*> group;
        for (const Pick& pick : picks)
            if (pick.key == key)
                group.push_back(&pick);
        if (group.size() == 1) {
            (group.front()->sure ? result.sure : result.guesses)
                .insert(group.front()->label, group.front()->name);
            continue;
        }
        std::stable_sort(group.begin(), group.end(),
            [](const Pick* a, const Pick* b) { return a->score > b->score; });
        if (group[0]->score > group[1]->score)
            result.guesses.insert(group[0]->label, group[0]->name);
    }
    return result;
}

std::vector<Meeting::Segment> rename(
    std::vector<Meeting::Segment> segments, const QMap<QString, QString>& names)
{
    QMap<QString, QString> byKey;
    for (auto it = names.begin(); it != names.end(); ++it)
        byKey.insert(nameKey(it.key()), it.value());
    for (Meeting::Segment& segment : segments) {
        const auto it = byKey.constFind(nameKey(segment.speaker));
        if (it != byKey.constEnd())
            segment.speaker = *it;
    }
    return segments;
}

} // namespace lumavert::SpeakerNaming
