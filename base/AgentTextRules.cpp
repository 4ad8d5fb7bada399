#include "base/AgentTextRules.h"

#include "base/Text.h"

#include <QChar>
#include <QHash>
#include <QMutex>

#include <memory>

namespace lumavert::AgentTextRules {

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isWhite(char32_t c)
{
    return c == 0x09 || QChar::category(c) == QChar::Separator_Space;
}

bool isWhiteOrLineBreak(char32_t c)
{
    return isWhite(c) || isLineBreak(c);
}

char32_t scalarAt(const QString& text, qsizetype index, int* width)
{
    const QChar c = text.at(index);
    if (c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        if (width)
            *width = 2;
        return QChar::surrogateToUcs4(c, text.at(index + 1));
    }
    if (width)
        *width = 1;
    return c.unicode();
}

namespace {

template<typename Pred> QString trimmedBy(const QString& text, Pred strip)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end) {
        int width = 1;
        if (!strip(scalarAt(text, start, &width)))
            break;
        start += width;
    }
    while (end > start) {
        qsizetype at = end - 1;
        if (at > start && text.at(at).isLowSurrogate() && text.at(at - 1).isHighSurrogate())
            --at;
        if (!strip(scalarAt(text, at, nullptr)))
            break;
        end = at;
    }
    return text.mid(start, end - start);
}

} // namespace

QString trimWhite(const QString& text)
{
    return trimmedBy(text, isWhite);
}

QString trimWhiteAndLineBreaks(const QString& text)
{
    return trimmedBy(text, isWhiteOrLineBreak);
}

QStringList splitWhiteAndLineBreaks(const QString& text)
{
    QStringList pieces;
    QString current;
    for (qsizetype i = 0; i < text.size();) {
        int width = 1;
        const char32_t c = scalarAt(text, i, &width);
        if (isWhiteOrLineBreak(c)) {
            if (!current.isEmpty())
                pieces << current;
            current.clear();
        } else {
            current += text.mid(i, width);
        }
        i += width;
    }
    if (!current.isEmpty())
        pieces << current;
    return pieces;
}

QString guardClosingTags(const QString& text, const QStringList& names)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const IcuRegex>> patterns;
    const QString key = names.join(QLatin1Char('|'));
    std::shared_ptr<const IcuRegex> pattern;
    {
        QMutexLocker lock(&mutex);
        auto& slot = patterns[key];
        if (!slot) {
            QStringList escaped;
            for (const QString& name : names)
                escaped << IcuRegex::escape(name);
            slot = std::make_shared<const IcuRegex>(QStringLiteral("<\\s*/\\s*(?:")
                    + escaped.join(QLatin1Char('|')) + QStringLiteral(")\\s*>"),
                IcuRegex::CaseInsensitive);
        }
        pattern = slot;
    }
    QString result;
    qsizetype last = 0;
    for (const IcuRegex::Match& match : pattern->allMatches(text)) {
        const qsizetype slash = text.indexOf(QLatin1Char('/'), match.start());
        result += QStringView(text).mid(last, slash - last);
        result += QLatin1Char('\\');
        last = slash;
    }
    result += QStringView(text).mid(last);
    return result;
}

} // namespace lumavert::AgentTextRules
