#include "core/history/DraftText.h"

#include "base/Text.h"

#include <algorithm>

namespace lumavert::DraftText {
namespace {

const QString ellipsis = QStringLiteral("…");

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isSpace(char32_t c)
{
    return QChar::isSpace(c) || isLineBreak(c);
}

bool isLetterOrDigit(char32_t c)
{
    return QChar::isLetter(c) || QChar::isDigit(c);
}

QStringList whiteSpaceWords(const QString& text)
{
    QStringList words;
    QString current;
    for (char32_t c : text.toUcs4()) {
        if (isSpace(c)) {
            if (!current.isEmpty())
                words << std::exchange(current, QString());
        } else {
            current += QString::fromUcs4(&c, 1);
        }
    }
    if (!current.isEmpty())
        words << current;
    return words;
}

QString trimSpacesAndTabs(QString text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString cut(const QString& text, int limit)
{
    if (Text::graphemeCount(text) <= limit)
        return text;
    return trimSpacesAndTabs(Text::graphemePrefix(text, limit)) + ellipsis;
}

QString trimmedOfWhiteSpace(const QString& text)
{
    const QList<uint> scalars = text.toUcs4();
    qsizetype start = 0;
    qsizetype end = scalars.size();
    while (start < end && isSpace(scalars.at(start)))
        ++start;
    while (end > start && isSpace(scalars.at(end - 1)))
        --end;
    return QString::fromUcs4(
        reinterpret_cast<const char32_t*>(scalars.constData()) + start, end - start);
}

// The character before the point that decides the case, going back over spaces but not over a
// line break: a new line starts a sentence.
std::optional<char32_t> caseDecider(const QString& text)
{
    const QList<uint> scalars = text.toUcs4();
    for (auto it = scalars.crbegin(); it != scalars.crend(); ++it) {
        if (isLineBreak(*it))
            return std::nullopt;
        if (!isSpace(*it))
            return *it;
    }
    return std::nullopt;
}

std::optional<char32_t> firstNonSpace(const QString& text)
{
    for (char32_t c : text.toUcs4()) {
        if (!isSpace(c))
            return c;
    }
    return std::nullopt;
}

QString lowerFirstCommonWord(
    const QString& text, const std::function<bool(const QString&)>& isCommonWord)
{
    const QList<uint> scalars = text.toUcs4();
    if (scalars.isEmpty() || !QChar::isUpper(scalars.first()))
        return text;
    qsizetype length = 0;
    while (length < scalars.size() && QChar::isLetter(scalars.at(length)))
        ++length;
    if (length < 2 || !QChar::isLower(scalars.at(1)))
        return text;
    const QString word
        = QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()), length);
    if (!isCommonWord || !isCommonWord(Text::lowercased(word)))
        return text;
    const char32_t first = scalars.first();
    const qsizetype firstUnits = QChar::requiresSurrogates(first) ? 2 : 1;
    return Text::lowercased(text.left(firstUnits)) + text.mid(firstUnits);
}

} // namespace

QStringList lines(const QString& text)
{
    QStringList result;
    QString piece;
    auto flush = [&result, &piece] {
        const QString line = whiteSpaceWords(piece).join(QLatin1Char(' '));
        if (!line.isEmpty())
            result << line;
        piece.clear();
    };
    for (char32_t c : text.toUcs4()) {
        if (isLineBreak(c))
            flush();
        else
            piece += QString::fromUcs4(&c, 1);
    }
    flush();
    return result;
}

QString title(const Draft& draft)
{
    const QStringList all = lines(draft.text);
    if (all.isEmpty())
        return placeholderTitle;
    return cut(all.first(), 60);
}

QString preview(const Draft& draft)
{
    const QStringList all = lines(draft.text);
    if (all.size() < 2)
        return {};
    return cut(all.mid(1).join(QLatin1Char(' ')), 140);
}

QString cardPreview(const Draft& draft)
{
    const QString second = preview(draft);
    if (!second.isEmpty())
        return second;
    if (!title(draft).endsWith(ellipsis))
        return {};
    return cut(lines(draft.text).first(), 280);
}

int wordCount(const Draft& draft)
{
    return int(whiteSpaceWords(draft.text).size());
}

bool isBlank(const Draft& draft)
{
    return !firstNonSpace(draft.text).has_value();
}

std::vector<Draft> ordered(const std::vector<Draft>& drafts)
{
    std::vector<Draft> result = drafts;
    std::stable_sort(result.begin(), result.end(), [](const Draft& a, const Draft& b) {
        if (a.pinned != b.pinned)
            return a.pinned;
        return a.updated > b.updated;
    });
    return result;
}

QString fitForInsertion(const QString& text, const QString& before, const QString& after,
    const std::function<bool(const QString&)>& isCommonWord)
{
    QString fitted = trimmedOfWhiteSpace(text);
    if (fitted.isEmpty())
        return text;

    if (const auto previous = caseDecider(before)) {
        if (isLetterOrDigit(*previous) || *previous == U',')
            fitted = lowerFirstCommonWord(fitted, isCommonWord);
    }

    if (const auto next = firstNonSpace(after)) {
        if (isLetterOrDigit(*next) && fitted.endsWith(u'.')
            && !fitted.endsWith(QStringLiteral("..")))
            fitted.chop(1);
    }
    return fitted;
}

QString spaceForInsertion(
    const QString& text, std::optional<char32_t> before, std::optional<char32_t> after)
{
    if (text.isEmpty())
        return text;
    const QList<uint> scalars = text.toUcs4();
    static const std::u32string openers = U"([{\"'“‘«";
    QString result = text;
    if (before && !isSpace(*before) && isLetterOrDigit(scalars.first())
        && openers.find(*before) == std::u32string::npos)
        result.prepend(QLatin1Char(' '));
    if (after && isLetterOrDigit(*after) && !isSpace(scalars.last()))
        result.append(QLatin1Char(' '));
    return result;
}

} // namespace lumavert::DraftText
