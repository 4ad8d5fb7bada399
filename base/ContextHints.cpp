#include "base/ContextHints.h"

#include "base/Text.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace lumavert::ContextHints {
namespace {

bool isHorizontal(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t')
        || c.category() == QChar::Separator_Space;
}

QString trimHorizontal(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontal(text.at(start)))
        ++start;
    while (end > start && isHorizontal(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QSet<QString> setOf(std::initializer_list<const char*> words)
{
    QSet<QString> set;
    for (const char* word : words)
        set.insert(QString::fromLatin1(word));
    return set;
}

bool isCompoundIdentifier(const QString& base)
{
    if (Text::graphemeCount(base) < 4)
        return false;
    const QList<uint> points = base.toUcs4();
    for (qsizetype i = 1; i < points.size(); ++i) {
        const char32_t previous = points[i - 1];
        const char32_t current = points[i];
        if (QChar::isUpper(current) && QChar::isLower(previous))
            return true;
        if (current == U'_' && i + 1 < points.size() && QChar::isLetter(previous)
            && QChar::isLetter(points[i + 1]))
            return true;
    }
    return false;
}

// Words at every character that is neither a letter nor a number.
QStringList letterWords(const QString& text)
{
    QStringList words;
    QString current;
    for (char32_t point : text.normalized(QString::NormalizationForm_C).toUcs4()) {
        const bool keep = QChar::isLetter(point) || QChar::isNumber(point)
            || QChar::category(point) == QChar::Mark_NonSpacing;
        if (keep) {
            current.append(QString::fromUcs4(&point, 1));
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        words.append(current);
    return words;
}

bool wordMatches(const QString& hint, const QString& word)
{
    if (hint == word)
        return true;
    const int h = Text::graphemeCount(hint);
    const int w = Text::graphemeCount(word);
    const int n = std::max(h, w);
    const int tolerance = n < 4 ? 1 : n / 4;
    return std::abs(h - w) <= tolerance && Text::editDistance(hint, word) <= tolerance;
}

} // namespace

const QSet<QString>& codeExtensions()
{
    static const QSet<QString> set = setOf({ "swift", "m", "mm", "h", "c", "cc", "cpp", "hpp", "rs",
        "go", "py", "rb", "js", "jsx", "ts", "tsx", "kt", "java", "cs", "php", "vue", "svelte",
        "dart", "scala", "ex", "exs", "lua", "sql", "sh", "css", "scss" });
    return set;
}

const QSet<QString>& codeStopNames()
{
    static const QSet<QString> set
        = setOf({ "readme", "index", "main", "utils", "util", "package", "license", "makefile",
            "dockerfile", "test", "tests", "app", "changelog", "contributing", "setup", "config",
            "types", "constants", "helpers", "styles", "style", "init", "__init__", "gemfile",
            "podfile", "cargo", "go", "build", "info", "notice", "lock", "yarn", "default" });
    return set;
}

QStringList codeTerms(
    const std::vector<CodeFile>& files, const std::optional<QString>& focused, int limit)
{
    QStringList result;
    QSet<QString> seen;
    const auto offer = [&](const QString& path) {
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot <= 0 || !codeExtensions().contains(name.mid(dot + 1).toLower()))
            return;
        const QString base = name.left(dot);
        const QString lower = base.toLower();
        if (!isCompoundIdentifier(base) || codeStopNames().contains(lower)
            || base.startsWith(QLatin1Char('.')))
            return;
        if (seen.contains(lower))
            return;
        seen.insert(lower);
        result.append(base);
    };
    if (focused)
        offer(*focused);
    std::vector<CodeFile> sorted = files;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const CodeFile& a, const CodeFile& b) { return a.modified > b.modified; });
    for (const CodeFile& file : sorted) {
        if (result.size() >= limit)
            break;
        offer(file.name);
    }
    return result;
}

std::vector<Hint> ranked(const Candidates& candidates, const QSet<QString>& blocked,
    const QStringList& dictionary, int limit)
{
    QSet<QString> seen;
    for (const QString& term : dictionary)
        seen.insert(term.toLower());
    QSet<QString> blockedLower;
    for (const QString& term : blocked)
        blockedLower.insert(term.toLower());

    const std::pair<const QStringList*, Source> lists[] = {
        { &candidates.title, Source::title },
        { &candidates.who, Source::window },
        { &candidates.field, Source::field },
        { &candidates.window, Source::window },
        { &candidates.calendar, Source::calendar },
        { &candidates.code, Source::code },
    };
    std::vector<Hint> hints;
    for (const auto& [list, source] : lists) {
        for (const QString& raw : *list) {
            if (int(hints.size()) >= limit)
                return hints;
            QString term = raw;
            term.replace(QLatin1Char('\n'), QLatin1Char(' '));
            term = trimHorizontal(term);
            if (term.isEmpty() || Text::graphemeCount(term) > 60)
                continue;
            const QString lower = term.toLower();
            if (blockedLower.contains(lower) || seen.contains(lower))
                continue;
            seen.insert(lower);
            hints.push_back({ term, source });
        }
    }
    return hints;
}

QStringList forRequest(const QStringList& hints, const QStringList& vocabulary, int budget)
{
    QSet<QString> seen;
    for (const QString& term : vocabulary)
        seen.insert(term.toLower());
    QStringList terms;
    qsizetype total = 0;
    for (qsizetype i = 0; i < hints.size() && i < maxTerms; ++i) {
        QString term = hints.at(i);
        term.replace(QLatin1Char('\n'), QLatin1Char(' '));
        term = trimHorizontal(Text::graphemePrefix(term, 60));
        if (term.isEmpty())
            continue;
        const QString lower = term.toLower();
        if (seen.contains(lower))
            continue;
        seen.insert(lower);
        const qsizetype bytes = term.toUtf8().size();
        if (total + bytes > budget)
            continue;
        terms.append(term);
        total += bytes;
    }
    return terms;
}

QStringList heard(const QStringList& hints, const QString& transcript)
{
    const QStringList words = letterWords(transcript.toLower());
    if (words.isEmpty())
        return {};
    QStringList result;
    for (const QString& hint : hints) {
        const QStringList parts = letterWords(hint.toLower());
        const bool allHeard = std::all_of(parts.begin(), parts.end(), [&](const QString& part) {
            return std::any_of(words.begin(), words.end(),
                [&](const QString& word) { return wordMatches(part, word); });
        });
        if (allHeard)
            result.append(hint);
    }
    return result;
}

} // namespace lumavert::ContextHints
