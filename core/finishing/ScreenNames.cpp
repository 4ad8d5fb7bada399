#include "core/finishing/ScreenNames.h"

#include "base/Text.h"
#include "core/finishing/CommonWords.h"

#include <QHash>

#include <algorithm>

namespace lumavert::ContextHints {
namespace {

QSet<QString> setOf(std::initializer_list<const char*> words)
{
    QSet<QString> set;
    for (const char* word : words)
        set.insert(QString::fromLatin1(word));
    return set;
}

bool isApostropheOrHyphen(char32_t c)
{
    return c == U'\'' || c == U'\u2019' || c == U'-';
}

bool isSentenceBreak(char32_t c)
{
    return c == U'.' || c == U'!' || c == U'?' || c == U'\n' || c == U'\u061F' || c == U'\u3002';
}

QString trimmedOf(const QString& word, const std::function<bool(QChar)>& strip)
{
    qsizetype start = 0;
    qsizetype end = word.size();
    while (start < end && strip(word.at(start)))
        ++start;
    while (end > start && strip(word.at(end - 1)))
        --end;
    return word.mid(start, end - start);
}

bool isAsciiLetter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

// Known words, looked up as the caller's test and the interface words.
bool knownOrInterface(const QString& name, const IsKnown& isKnown)
{
    return (isKnown && isKnown(name)) || isInterfaceWord(name);
}

QStringList withoutKnown(const QStringList& names, const IsKnown& isKnown)
{
    QStringList kept;
    for (const QString& name : names) {
        if (!knownOrInterface(name, isKnown))
            kept.append(name);
    }
    return kept;
}

} // namespace

const QSet<QString>& interfaceWords()
{
    static const QSet<QString> set = setOf({ "re", "fwd", "fw", "inbox", "starred", "snoozed",
        "sent", "drafts", "draft", "spam", "trash", "bin", "archive", "archived", "important",
        "purchases", "updates", "promotions", "social", "forums", "compose", "reply", "forward",
        "search", "settings", "gmail", "outlook", "mail", "whatsapp", "telegram", "slack", "teams",
        "discord", "signal", "messages", "imessage", "chats", "calls", "status", "communities",
        "channels", "unread", "muted", "pinned", "online", "typing", "today", "yesterday",
        "downloads", "favorites", "favourites", "bookmarks", "website", "home", "new", "more",
        "labels", "contacts" });
    return set;
}

const QSet<QString>& dateAbbreviations()
{
    static const QSet<QString> set
        = setOf({ "jan", "feb", "mar", "apr", "jun", "jul", "aug", "sep", "sept", "oct", "nov",
            "dec", "mon", "tue", "tues", "wed", "thu", "thur", "thurs", "fri", "sat", "sun" });
    return set;
}

const QStringList& secretWords()
{
    static const QStringList list { QStringLiteral("pass"), QStringLiteral("password"),
        QStringLiteral("passwd"), QStringLiteral("pwd"), QStringLiteral("secret"),
        QStringLiteral("token"), QStringLiteral("key"), QStringLiteral("apikey"),
        QStringLiteral("auth"), QStringLiteral("cred"), QStringLiteral("credentials"),
        QStringLiteral("pin") };
    return list;
}

std::vector<Token> tokenize(const QString& text)
{
    std::vector<Token> tokens;
    QString current;
    const auto flush = [&] {
        if (!current.isEmpty()) {
            tokens.push_back({ Token::Kind::word, current });
            current.clear();
        }
    };
    for (char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        const bool continuesWord = QChar::isLetterOrNumber(c)
            || (!current.isEmpty()
                && (isApostropheOrHyphen(c) || QChar::category(c) == QChar::Mark_NonSpacing
                    || QChar::category(c) == QChar::Mark_SpacingCombining));
        if (continuesWord) {
            current.append(character);
            continue;
        }
        flush();
        tokens.push_back({ isSentenceBreak(c) ? Token::Kind::breakSentence : Token::Kind::separator,
            character });
    }
    flush();
    return tokens;
}

bool hasForeignLetter(const QString& word)
{
    for (char32_t c : word.toUcs4()) {
        if (!isAsciiLetter(c) && !(c >= 0xC0 && c <= 0x24F) && !isApostropheOrHyphen(c))
            return true;
    }
    return false;
}

bool isNameCandidate(const QString& word, const QString& userName)
{
    const QString t = trimmedOf(word, [](QChar c) { return isApostropheOrHyphen(c.unicode()); });
    const int length = Text::graphemeCount(t);
    if (length < 3 || length > 30)
        return false;
    if (!QChar::isUpper(t.toUcs4().constFirst()))
        return false;
    if (hasForeignLetter(t) || t == t.toUpper())
        return false;
    const QString lower = t.toLower();
    if (dateAbbreviations().contains(lower))
        return false;
    if (t.contains(QLatin1Char('-'))) {
        for (const QString& part : t.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
            if (Text::graphemeCount(part) < 2)
                return false;
        }
    }
    return userName.isEmpty() || lower != userName.toLower();
}

bool isInterfaceWord(const QString& word)
{
    return interfaceWords().contains(word.toLower()) || CommonWords::contains(word);
}

QStringList names(
    const QString& text, const QString& userName, bool closestToEnd, const IsKnown& isKnown)
{
    bool sentenceStart = true;
    bool afterKeyword = false;
    bool secretNext = false;
    QHash<QString, qsizetype> positions;
    QStringList found;

    const std::vector<Token> tokens = tokenize(text);
    for (qsizetype position = 0; position < qsizetype(tokens.size()); ++position) {
        const Token& token = tokens[position];
        if (token.kind == Token::Kind::breakSentence) {
            sentenceStart = true;
            afterKeyword = false;
            secretNext = false;
            continue;
        }
        if (token.kind == Token::Kind::separator) {
            const QString& s = token.text;
            if (s == QLatin1String("=") || s == QLatin1String(":")) {
                if (afterKeyword)
                    secretNext = true;
            } else if (!(s.at(0).isSpace() || s == QLatin1String("'") || s == QLatin1String("\"")
                           || s == QStringLiteral("\u201C") || s == QStringLiteral("\u201D"))) {
                afterKeyword = false;
                secretNext = false;
            }
            continue;
        }
        const QString lower = token.text.toLower();
        const bool isKeyword = std::any_of(secretWords().begin(), secretWords().end(),
            [&](const QString& secret) { return lower.endsWith(secret); });
        if (secretNext) {
            sentenceStart = false;
            afterKeyword = false;
        } else if (isKeyword) {
            afterKeyword = true;
            sentenceStart = false;
        } else if (sentenceStart) {
            sentenceStart = false;
            afterKeyword = false;
        } else {
            if (isNameCandidate(token.text, userName)) {
                if (!positions.contains(token.text)) {
                    found.append(token.text);
                    positions.insert(token.text, position);
                } else if (closestToEnd) {
                    positions[token.text] = position;
                }
            }
            sentenceStart = false;
            afterKeyword = false;
        }
        secretNext = false;
    }
    if (closestToEnd) {
        std::stable_sort(found.begin(), found.end(), [&](const QString& a, const QString& b) {
            return positions.value(a) > positions.value(b);
        });
    }
    return withoutKnown(found, isKnown);
}

QStringList stripPossessives(const QStringList& names)
{
    QStringList result;
    for (const QString& name : names) {
        QString n = name;
        n.replace(QChar(0x2019), QLatin1Char('\''));
        if (n.toLower().endsWith(QLatin1String("'s")))
            result.append(n.chopped(2));
        else if (!n.contains(QLatin1Char('\'')))
            result.append(name);
    }
    return result;
}

QStringList titleNames(const QString& title, const QString& userName, const IsKnown& isKnown)
{
    const QStringList found = names(QStringLiteral("x ") + title, userName, false, isKnown);
    return withoutKnown(stripPossessives(found), isKnown);
}

QStringList emailNames(const QString& text, const QString& userName, const IsKnown& isKnown)
{
    if (!text.contains(QLatin1Char('@')))
        return {};
    static const QString splitters = QStringLiteral("<>,;()\"'");
    QStringList pieces;
    QString current;
    for (QChar c : text) {
        if (c.isSpace() || splitters.contains(c)) {
            if (!current.isEmpty())
                pieces.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        pieces.append(current);

    QStringList result;
    for (const QString& piece : pieces) {
        const qsizetype at = piece.indexOf(QLatin1Char('@'));
        if (at < 0)
            continue;
        QString local = piece.left(at);
        for (QChar separator : { QLatin1Char('.'), QLatin1Char('-'), QLatin1Char('_') })
            local.replace(separator, QLatin1Char('+'));
        for (const QString& part : local.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
            if (part.size() < 3 || std::any_of(part.begin(), part.end(), [](QChar c) {
                    return !isAsciiLetter(c.unicode());
                }))
                continue;
            const QString name = part.left(1).toUpper() + part.mid(1).toLower();
            if (!isNameCandidate(name, userName) || (isKnown && isKnown(name))
                || result.contains(name))
                continue;
            result.append(name);
        }
    }
    return result;
}

QStringList windowNames(const QStringList& lines, const QString& userName, const QString& fullName,
    int limit, const IsKnown& isKnown)
{
    QSet<QString> seen;
    QString word;
    for (char32_t c : fullName.toLower().toUcs4()) {
        if (QChar::isLetter(c)) {
            word.append(QString::fromUcs4(&c, 1));
        } else if (!word.isEmpty()) {
            seen.insert(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        seen.insert(word);

    QSet<QString> fromEmail;
    QStringList result;
    const auto offer = [&](const QString& name) {
        if (result.size() >= limit)
            return;
        const QString lower = name.toLower();
        if (seen.contains(lower))
            return;
        seen.insert(lower);
        result.append(name);
    };
    for (const QString& raw : lines) {
        if (result.size() >= limit)
            break;
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const QStringList mailNames = emailNames(line, userName, isKnown);
        for (const QString& name : mailNames) {
            fromEmail.insert(name);
            offer(name);
        }
        QStringList pieces = Text::splitAtWhitespace(line);
        pieces.removeIf([](const QString& piece) { return piece.contains(QLatin1Char('@')); });
        const auto wordy = std::count_if(pieces.begin(), pieces.end(), [](const QString& piece) {
            return std::any_of(piece.begin(), piece.end(), [](QChar c) { return c.isLetter(); });
        });
        const QString joined = pieces.join(QLatin1Char(' '));
        static const QString sentenceMarks = QStringLiteral(".!?:\n");
        const bool label = wordy <= 6 && std::none_of(joined.begin(), joined.end(), [](QChar c) {
            return sentenceMarks.contains(c);
        });
        const QString searched = label ? QStringLiteral("x ") + joined : line;
        for (const QString& name : names(searched, userName, false, isKnown))
            offer(name);
    }
    // A name read from an address that merely glues found names together ("Annaschmidt") goes.
    QStringList kept;
    for (const QString& name : result) {
        const QString lower = name.toLower();
        const bool glued = fromEmail.contains(name)
            && std::any_of(result.begin(), result.end(), [&](const QString& other) {
                   return other != name && Text::graphemeCount(other) >= 3
                       && lower.contains(other.toLower());
               });
        if (!glued)
            kept.append(name);
    }
    return kept;
}

WindowHints windowHints(const std::vector<WindowFragment>& fragments, const QString& userName,
    const QString& fullName, const IsKnown& isKnown)
{
    const IsKnown lookup = [&](const QString& word) { return knownOrInterface(word, isKnown); };
    QStringList whoTexts;
    QStringList otherTexts;
    for (const WindowFragment& fragment : fragments)
        (fragment.who ? whoTexts : otherTexts).append(fragment.text);

    WindowHints hints;
    hints.who = withoutKnown(
        stripPossessives(windowNames(whoTexts, userName, fullName, 40, lookup)), isKnown);
    QSet<QString> whoLower;
    for (const QString& name : hints.who)
        whoLower.insert(name.toLower());
    for (const QString& name : withoutKnown(
             stripPossessives(windowNames(otherTexts, userName, fullName, 40, lookup)), isKnown)) {
        if (!whoLower.contains(name.toLower()))
            hints.other.append(name);
    }
    return hints;
}

} // namespace lumavert::ContextHints
