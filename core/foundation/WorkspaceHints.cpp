#include "core/foundation/WorkspaceHints.h"

#include "base/Text.h"

#include <algorithm>

namespace lumavert::WorkspaceHints {
namespace {

bool isSeparator(QChar c)
{
    static const QString separators
        = QStringLiteral("\u2014\u2013|\u2022\u25CF()[]{}<>\"'\u201C\u201D\u2018\u2019,;");
    return c.isSpace() || separators.contains(c);
}

QStringList pieces(const QString& text)
{
    QStringList result;
    QString current;
    for (const QChar c : text) {
        if (isSeparator(c)) {
            if (!current.isEmpty())
                result << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        result << current;
    return result;
}

QString trimmedPunctuation(const QString& text)
{
    static const QString trimmed = QStringLiteral(".:,!?*~");
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && trimmed.contains(text[start]))
        ++start;
    while (end > start && trimmed.contains(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Published prefixes of well-known keys and tokens, lower-cased: secret API keys (two forms),
// GitHub personal-access, OAuth and server-to-server tokens, GitHub fine-grained tokens, AWS
// access key ids, Slack tokens, Google API keys, GitLab personal access tokens, and JSON Web
// Tokens (a base64 JSON header).
const QStringList& credentialPrefixes()
{
    static const QStringList prefixes { "sk-", "sk_", "ghp_", "gho_", "ghs_", "github_pat_", "akia",
        "xox", "aiza", "glpat-", "eyj" };
    return prefixes;
}

int length(const QString& text)
{
    return Text::graphemeCount(text);
}

bool allLettersOrDigits(const QString& text)
{
    const QList<uint> scalars = text.toUcs4();
    return std::all_of(scalars.begin(), scalars.end(),
        [](uint c) { return QChar::isLetter(c) || QChar::isNumber(c); });
}

int humps(const QString& token)
{
    const QList<uint> scalars = token.toUcs4();
    int count = 0;
    for (qsizetype i = 1; i < scalars.size(); ++i) {
        const uint before = scalars[i - 1];
        if ((QChar::isLower(before) || QChar::isDigit(before)) && QChar::isUpper(scalars[i]))
            ++count;
    }
    return count;
}

} // namespace

const QSet<QString>& toolNames()
{
    static const QSet<QString> names { "cursor", "visual studio code", "code", "xcode", "terminal",
        "iterm2", "zsh", "bash", "fish", "chatgpt", "claude", "perplexity", "ghostty", "warp",
        "windsurf", "zed" };
    return names;
}

bool looksLikeSecret(const QString& token)
{
    if (length(token) < 16)
        return false;
    int letters = 0;
    int upper = 0;
    int digits = 0;
    int vowels = 0;
    static const QString vowelLetters = QStringLiteral("aeiouAEIOU");
    for (const uint c : token.toUcs4()) {
        if (QChar::isLetter(c)) {
            ++letters;
            if (QChar::isUpper(c))
                ++upper;
            if (c < 0x80 && vowelLetters.contains(QChar(char16_t(c))))
                ++vowels;
        } else if (QChar::isNumber(c)) {
            ++digits;
        }
    }
    const int lower = letters - upper;
    const int classes = (lower > 0) + (upper > 0) + (digits > 0);
    if (classes < 2)
        return false;
    return double(vowels) / double(letters) < 0.2 || digits > 3;
}

bool looksLikeIdentifier(const QString& token)
{
    if (length(token) < 3)
        return false;
    const uint first = token.toUcs4().first();
    if (!QChar::isLetter(first) && first != U'_' && first != U'.')
        return false;
    const qsizetype dot = token.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString extension = token.mid(dot + 1);
        const int extensionLength = length(extension);
        const QList<uint> scalars = extension.toUcs4();
        const bool hasLetter = std::any_of(
            scalars.begin(), scalars.end(), [](uint c) { return QChar::isLetter(c); });
        if (extensionLength >= 1 && extensionLength <= 10 && allLettersOrDigits(extension)
            && hasLetter)
            return true;
    }
    if (token.contains(QLatin1Char('_')))
        return true;
    if (token.contains(QLatin1Char('-'))) {
        const QStringList parts = token.split(QLatin1Char('-'), Qt::SkipEmptyParts);
        if (std::all_of(parts.begin(), parts.end(), allLettersOrDigits))
            return true;
    }
    const int count = humps(token);
    if (count >= 2)
        return true;
    if (count == 1) {
        const QList<uint> scalars = token.toUcs4();
        return std::any_of(
            scalars.begin(), scalars.end(), [](uint c) { return QChar::isNumber(c); });
    }
    return false;
}

bool isRejected(const QString& token, const QString& userName)
{
    if (token.contains(QLatin1Char('=')) || token.contains(QLatin1Char(':'))
        || token.contains(QLatin1Char('@')))
        return true;
    const QString lower = Text::lowercased(token);
    if (lower.startsWith(QLatin1String("http")) || lower.startsWith(QLatin1String("www.")))
        return true;
    for (const QString& prefix : credentialPrefixes()) {
        if (lower.startsWith(prefix))
            return true;
    }
    if (toolNames().contains(lower))
        return true;
    if (!userName.isEmpty() && Text::lowercased(userName) == lower)
        return true;
    if (lower == QLatin1String("~") || lower == QLatin1String("users")
        || lower == QLatin1String("home"))
        return true;
    const QList<uint> scalars = token.toUcs4();
    if (std::all_of(scalars.begin(), scalars.end(), [](uint c) { return QChar::isNumber(c); }))
        return true;
    return looksLikeSecret(token);
}

void addTerm(const QString& token, QStringList& terms, QSet<QString>& seen)
{
    if (terms.size() >= maxTerms || length(token) > maxTermLength)
        return;
    const QString key = Text::lowercased(token);
    if (seen.contains(key))
        return;
    seen.insert(key);
    terms << token;
}

QStringList terms(const QString& windowText, const QString& userName)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& piece : pieces(windowText)) {
        QString token = trimmedPunctuation(piece);
        if (token.isEmpty() || isRejected(token, userName))
            continue;
        if (token.contains(QLatin1Char('/'))) {
            const QStringList components = token.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            if (components.isEmpty() || isRejected(components.last(), userName))
                continue;
            token = components.last();
        }
        if (!looksLikeIdentifier(token))
            continue;
        addTerm(token, result, seen);
        const qsizetype dot = token.lastIndexOf(QLatin1Char('.'));
        if (dot > 0) {
            const QString stem = token.left(dot);
            if (length(stem) >= 3
                && (looksLikeIdentifier(stem) || QChar::isUpper(stem.toUcs4().first())))
                addTerm(stem, result, seen);
        }
    }
    return result;
}

} // namespace lumavert::WorkspaceHints
