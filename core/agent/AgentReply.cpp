// The reply grammar: reading the model's tagged reply into a decision, its references and the
// needs-screen marker.
#include "base/Intent.h"
#include "base/Text.h"
#include "core/agent/AgentDecision.h"
#include "core/agent/AgentPrompt.h"

#include <QHash>

#include <unicode/uchar.h>

namespace lumavert {

namespace {

const QString needsScreenLiteral = QStringLiteral("<needs_screen");
const QString refClose = QStringLiteral("</ref>");

// The white space of the patterns' \s.
bool isPatternSpace(QChar c)
{
    return u_isUWhiteSpace(c.unicode());
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028
        || u == 0x2029;
}

QHash<QString, QString> readAttributes(const QString& text, bool decode)
{
    QHash<QString, QString> attributes;
    if (text.isEmpty())
        return attributes;
    for (const auto& match : AgentPrompt::attributePattern().allMatches(text)) {
        const QString value = match.captured(2);
        attributes.insert(
            match.captured(1).toLower(), decode ? AgentPrompt::decodeEntities(value) : value);
    }
    return attributes;
}

QString removeRefTags(const QString& text)
{
    if (!text.contains(QLatin1String("ref")))
        return text;
    return AgentPrompt::refTagPattern().replaceAll(text, QString());
}

QString cleanBody(const QString& body)
{
    return Intent::cleanReply(AgentPrompt::decodeEntities(removeRefTags(body)), QString());
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

bool isBlank(const std::optional<QString>& text)
{
    return !text || isBlank(*text);
}

// The one or two line breaks that open a written body (CR LF counting as one).
QString openingBreaks(const QString& body)
{
    int end = 0;
    for (int taken = 0; taken < 2 && end < body.size() && isLineBreak(body.at(end)); ++taken) {
        if (body.at(end) == QLatin1Char('\r') && end + 1 < body.size()
            && body.at(end + 1) == QLatin1Char('\n'))
            end += 2;
        else
            end += 1;
    }
    return body.left(end);
}

std::optional<qint64> readInteger(const QString& text)
{
    static const IcuRegex integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.matchesWhole(text))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Every match of "\s*<needs_screen\s*/?>\s*" in order, as the pattern would find them: the
// literal first, then the white space around it by hand, so a long run of spaces costs one
// pass instead of one pass per space.
struct MarkerMatch
{
    int start;
    int end;
};

std::vector<MarkerMatch> findNeedsScreen(const QString& text)
{
    std::vector<MarkerMatch> matches;
    const int n = text.size();
    int from = 0;
    int candidate = text.indexOf(needsScreenLiteral, from);
    while (candidate >= 0) {
        int j = candidate + needsScreenLiteral.size();
        while (j < n && isPatternSpace(text.at(j)))
            ++j;
        if (j < n && text.at(j) == QLatin1Char('/'))
            ++j;
        if (j >= n || text.at(j) != QLatin1Char('>')) {
            candidate = text.indexOf(needsScreenLiteral, candidate + 1);
            continue;
        }
        int start = candidate;
        while (start > from && isPatternSpace(text.at(start - 1)))
            --start;
        int end = j + 1;
        while (end < n && isPatternSpace(text.at(end)))
            ++end;
        matches.push_back({ start, end });
        from = end;
        candidate = text.indexOf(needsScreenLiteral, from);
    }
    return matches;
}

QString replaceMarkers(const QString& text, const std::vector<MarkerMatch>& matches)
{
    QString result;
    result.reserve(text.size());
    int from = 0;
    for (const auto& match : matches) {
        result += QStringView(text).mid(from, match.start - from);
        result += QLatin1Char(' ');
        from = match.end;
    }
    result += QStringView(text).mid(from);
    return result;
}

} // namespace

namespace AgentPrompt {

const IcuRegex& replyPattern()
{
    static const IcuRegex pattern(QStringLiteral(
        "(?s)<fill\\s*/?>|<send_to((?:\\s+\\w+=\"[^\"]*\")*)\\s*>(.*?)(?:</send_to>|$)|<answer("
        "(?:\\s+\\w+=\"[^\"]*\")*)\\s*(/>|>(.*?)(?:</answer>|$))|<(edit|write)>(.*?)(?:</"
        "\\6>|$)|<reply(?:\\s+to=\"([^\"]*)\")?\\s*>(.*?)(?:</reply>|$)|<replace((?:\\s+\\w+="
        "\"[^\"]*\")*)\\s*>(.*?)(?:</replace>|$)"));
    return pattern;
}

const IcuRegex& attributePattern()
{
    static const IcuRegex pattern(QStringLiteral("(\\w+)=\"([^\"]*)\""));
    return pattern;
}

const IcuRegex& refPattern()
{
    static const IcuRegex pattern(
        QStringLiteral("(?s)<ref((?:\\s+\\w+=\"[^\"]*\")*)\\s*>(.*?)</ref>"));
    return pattern;
}

const IcuRegex& refTagPattern()
{
    static const IcuRegex pattern(QStringLiteral("</?ref(?:\\s+\\w+=\"[^\"]*\")*\\s*/?>"));
    return pattern;
}

const IcuRegex& tagPattern()
{
    static const IcuRegex pattern(QStringLiteral(
        "</?(?:write|edit|reply|replace|answer|send_to)(?:\\s+\\w+=\"[^\"]*\")*\\s*/?>"));
    return pattern;
}

const IcuRegex& needsScreenPattern()
{
    static const IcuRegex pattern(QStringLiteral("\\s*<needs_screen\\s*/?>\\s*"));
    return pattern;
}

QString decodeEntities(const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString result = text;
    result.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    result.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    result.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    result.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    result.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    result.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    result.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return result;
}

const QString& screenNeededMessage()
{
    // An X11 desktop lets every program read the screen; only a session without one keeps it.
    static const QString message = QStringLiteral("I couldn't see your screen, so I can't answer "
                                                  "that yet. ")
        + QStringLiteral("Lumavert")
        + QStringLiteral(" sees the screen only in an X11 session: ask again from one.");
    return message;
}

} // namespace AgentPrompt

AgentDecision AgentDecision::answerHere(QString text)
{
    AgentDecision d;
    d.kind = Case::answerHere;
    d.text = std::move(text);
    return d;
}

AgentDecision AgentDecision::answerWeb(bool screen)
{
    AgentDecision d;
    d.kind = Case::answerWeb;
    d.screen = screen;
    return d;
}

AgentDecision AgentDecision::answerMine(LocalAsk::Plan plan)
{
    AgentDecision d;
    d.kind = Case::answerMine;
    d.plan = std::move(plan);
    return d;
}

AgentDecision AgentDecision::edit(QString text)
{
    AgentDecision d;
    d.kind = Case::edit;
    d.text = std::move(text);
    return d;
}

AgentDecision AgentDecision::write(QString text, std::optional<QString> replyingTo)
{
    AgentDecision d;
    d.kind = Case::write;
    d.text = std::move(text);
    d.replyingTo = std::move(replyingTo);
    return d;
}

AgentDecision AgentDecision::replace(QString text, QString from, QString to)
{
    AgentDecision d;
    d.kind = Case::replace;
    d.text = std::move(text);
    d.from = std::move(from);
    d.to = std::move(to);
    return d;
}

AgentDecision AgentDecision::sendTo(QString app, QString person, QString text)
{
    AgentDecision d;
    d.kind = Case::sendTo;
    d.app = std::move(app);
    d.person = std::move(person);
    d.text = std::move(text);
    return d;
}

AgentDecision AgentDecision::answer()
{
    return AgentDecision();
}

AgentDecision AgentDecision::fill()
{
    AgentDecision d;
    d.kind = Case::fill;
    return d;
}

std::optional<AgentDecision> AgentDecision::parse(const QString& reply)
{
    const auto match = AgentPrompt::replyPattern().firstMatch(reply);
    if (!match)
        return std::nullopt;
    if (match->captured(0).startsWith(QLatin1String("<fill")))
        return fill();

    if (match->hasGroup(11)) {
        const QString body = cleanBody(match->captured(11));
        if (isBlank(body))
            return std::nullopt;
        const auto attributes = readAttributes(match->captured(10), true);
        const QString from = attributes.value(QStringLiteral("from"));
        const QString to = attributes.value(QStringLiteral("to"));
        if (!from.isEmpty() && !to.isEmpty())
            return replace(body, from, to);
        return write(body);
    }
    if (match->hasGroup(2)) {
        const QString body = cleanBody(match->captured(2)).trimmed();
        const auto attributes = readAttributes(match->captured(1), false);
        const QString app = Text::trimSpacesAndTabs(attributes.value(QStringLiteral("app")));
        const QString person = Text::trimSpacesAndTabs(attributes.value(QStringLiteral("to")));
        if (body.isEmpty() || app.isEmpty() || person.isEmpty())
            return std::nullopt;
        return sendTo(app, person, body);
    }
    if (match->hasGroup(4)) {
        std::optional<QString> body;
        if (match->hasGroup(5))
            body = match->captured(5);
        return parseAnswer(match->captured(3), body);
    }
    if (match->hasGroup(6) && match->hasGroup(7)) {
        const QString raw = match->captured(7);
        const QString body = cleanBody(raw);
        if (isBlank(body))
            return std::nullopt;
        if (match->captured(6) == QLatin1String("edit"))
            return edit(body);
        return write(openingBreaks(raw) + body);
    }
    if (match->hasGroup(9)) {
        const QString body = cleanBody(match->captured(9));
        if (isBlank(body))
            return std::nullopt;
        std::optional<QString> person;
        if (match->hasGroup(8) && !Text::trimSpacesAndTabs(match->captured(8)).isEmpty())
            person = match->captured(8);
        return write(body, person);
    }
    return answer();
}

AgentDecision AgentDecision::parseAnswer(
    const QString& attributes, const std::optional<QString>& body)
{
    const auto values = readAttributes(attributes, false);
    const auto from = values.constFind(QStringLiteral("from"));
    if (from == values.constEnd())
        return answer();
    const QString source = from->toLower();
    if (source == QLatin1String("screen")) {
        const QString text = cleanBody(body.value_or(QString())).trimmed();
        if (!text.isEmpty())
            return answerHere(text);
        return answerWeb(true);
    }
    if (source == QLatin1String("web"))
        return answerWeb(values.value(QStringLiteral("screen")).toLower() != QLatin1String("no"));
    if (source == QLatin1String("mine")) {
        LocalAsk::Plan plan;
        for (const QString& piece : values.value(QStringLiteral("terms")).split(QLatin1Char(','))) {
            const QString term = Text::trimSpacesAndTabs(piece);
            if (!term.isEmpty() && plan.terms.size() < 12)
                plan.terms.append(term);
        }
        if (const auto it = values.constFind(QStringLiteral("after")); it != values.constEnd())
            if (const auto day = AgentPrompt::parseDay(*it))
                plan.from = AgentPrompt::startOfDay(*day);
        if (const auto it = values.constFind(QStringLiteral("before")); it != values.constEnd())
            if (const auto day = AgentPrompt::parseDay(*it))
                plan.to = AgentPrompt::endOfDay(*day);
        return answerMine(plan);
    }
    return answer();
}

std::pair<bool, QString> AgentDecision::stripNeedsScreen(const QString& reply)
{
    const auto matches = findNeedsScreen(reply);
    if (matches.empty())
        return { false, reply };
    return { true, replaceMarkers(reply, matches).trimmed() };
}

bool AgentDecision::wantsScreen(const AgentDecision& decision, bool markerFound)
{
    if (!markerFound)
        return false;
    return decision.kind == Case::answerHere || decision.kind == Case::answer
        || (decision.kind == Case::answerWeb && decision.screen);
}

AgentDecision AgentDecision::resolvingScreenAnswer(
    const AgentDecision& decision, const AgentRequest& request)
{
    if (decision.kind != Case::answerHere || request.screenshots > 0)
        return decision;
    for (const auto* text :
        { &request.conversation, &request.pointedMessage, &request.selection, &request.beforeCursor,
            &request.afterCursor, &request.answerWindow, &request.document })
        if (!isBlank(*text))
            return decision;
    return answerMine(LocalAsk::Plan {});
}

std::optional<QString> AgentDecision::plainBody(const QString& reply)
{
    // The marker and the ref tags (their words stay) go as well as the grammar's own tags.
    QString text = replaceMarkers(reply, findNeedsScreen(reply));
    text = AgentPrompt::tagPattern().replaceAll(text, QString());
    text = removeRefTags(text);
    text = Intent::cleanReply(AgentPrompt::decodeEntities(text), QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

AgentDecision AgentDecision::mapText(
    const AgentDecision& decision, const std::function<QString(const QString&)>& transform)
{
    switch (decision.kind) {
    case Case::answerHere:
    case Case::edit:
    case Case::write:
    case Case::replace:
    case Case::sendTo: {
        AgentDecision mapped = decision;
        mapped.text = transform(decision.text);
        return mapped;
    }
    default:
        return decision;
    }
}

std::vector<AgentReference> AgentReference::parse(const QString& reply)
{
    std::vector<AgentReference> references;
    // A reference ends with its closing tag, so nothing after the last one can start one; an
    // unclosed tag would otherwise be searched to the end once per tag.
    const int lastClose = reply.lastIndexOf(refClose);
    if (lastClose < 0)
        return references;
    const QString searched = reply.left(lastClose + refClose.size());

    int from = 0;
    while (references.size() < size_t(maxCount)) {
        const auto match = AgentPrompt::refPattern().firstMatch(searched, from);
        if (!match)
            break;
        from = match->end() > match->start() ? match->end() : match->start() + 1;
        const QString text = AgentPrompt::decodeEntities(match->captured(2)).trimmed();
        if (text.isEmpty()
            || std::any_of(references.begin(), references.end(),
                [&](const AgentReference& taken) { return taken.text == text; }))
            continue;

        const auto attributes = readAttributes(match->captured(1), false);
        std::vector<qint64> numbers;
        for (const QString& piece :
            attributes.value(QStringLiteral("box")).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (const auto number = readInteger(Text::trimSpacesAndTabs(piece)))
                numbers.push_back(*number);

        AgentReference reference { text, std::nullopt };
        auto inRange = [](qint64 v) { return v >= 0 && v <= 1000; };
        if (numbers.size() == 4 && std::all_of(numbers.begin(), numbers.end(), inRange)
            && numbers[0] < numbers[2] && numbers[1] < numbers[3]) {
            int screen = 1;
            if (const auto it = attributes.constFind(QStringLiteral("screen"));
                it != attributes.constEnd())
                if (const auto value = readInteger(*it); value && *value >= 2 && *value <= INT_MAX)
                    screen = int(*value);
            reference.box = Box { screen, int(numbers[0]), int(numbers[1]), int(numbers[2]),
                int(numbers[3]) };
        }
        references.push_back(reference);
    }
    return references;
}

} // namespace lumavert
