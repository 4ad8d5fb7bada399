#include "core/finishing/LocalStyle.h"

#include "base/Text.h"

#include <QStringList>

#include <algorithm>

namespace lumavert::LocalStyle {
namespace {

// One final period goes; an ellipsis keeps its dots.
std::optional<QString> withoutPeriod(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.endsWith(u'.') && !trimmed.endsWith(QStringLiteral("..")))
        return trimmed.chopped(1);
    return std::nullopt;
}

QString dropPeriods(const QString& text, PromptV1::ToneCategory category)
{
    return category == PromptV1::ToneCategory::email ? dropLinePeriods(text)
                                                     : dropFinalPeriod(text);
}

} // namespace

QString apply(const QString& text, PromptV1::ToneCategory category, WritingStyle style)
{
    using PromptV1::ToneCategory;
    if (category == ToneCategory::code || category == ToneCategory::aiChat
        || style == WritingStyle::formal)
        return text;
    if (style == WritingStyle::casual)
        return dropPeriods(text, category);
    return dropPeriods(lowercasingWords(text), category);
}

QString dropLinePeriods(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        const bool blank = std::all_of(
            line.begin(), line.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
        if (blank)
            continue;
        if (const auto dropped = withoutPeriod(line))
            line = *dropped;
    }
    return lines.join(u'\n');
}

QString dropFinalPeriod(const QString& text)
{
    return withoutPeriod(text).value_or(text);
}

QString lowercasingWords(const QString& text)
{
    QString result;
    result.reserve(text.size());
    QString word;
    const auto flushWord = [&] {
        result += keepsCase(word) ? word : Text::lowercased(word);
        word.clear();
    };
    for (const QChar c : text) {
        if (c.isSpace()) {
            flushWord();
            result += c;
        } else {
            word += c;
        }
    }
    flushWord();
    return result;
}

bool keepsCase(const QString& word)
{
    const QList<uint> all = word.toUcs4();
    auto first = all.begin();
    auto last = all.end();
    while (first != last && Text::isPunctuationOrSymbol(*first))
        ++first;
    while (last != first && Text::isPunctuationOrSymbol(*(last - 1)))
        --last;
    const QList<uint> scalars(first, last);
    const QString core
        = QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()), scalars.size());

    if (!hasASCIIUppercase(core))
        return true;
    // "@" and "/" are punctuation themselves, so the untrimmed word is asked: "@Team" is a handle.
    if (word.contains(u'@') || word.contains(u'/'))
        return true;
    if (std::any_of(scalars.begin(), scalars.end(), [](uint c) { return QChar::isNumber(c); }))
        return true;
    if (core.chopped(core.isEmpty() ? 0 : 1).contains(u'.'))
        return true;
    QList<uint> letters;
    std::copy_if(scalars.begin(), scalars.end(), std::back_inserter(letters),
        [](uint c) { return QChar::isLetter(c); });
    if (letters.size() > 1
        && std::all_of(letters.begin(), letters.end(), [](uint c) { return QChar::isUpper(c); }))
        return true;
    for (qsizetype i = 1; i < letters.size(); ++i) {
        if (QChar::isUpper(letters[i]) && QChar::isLower(letters[i - 1]))
            return true;
    }
    return false;
}

bool hasASCIIUppercase(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
        [](QChar c) { return c.unicode() >= u'A' && c.unicode() <= u'Z'; });
}

} // namespace lumavert::LocalStyle
