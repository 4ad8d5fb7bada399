#include "core/foundation/SnippetEngine.h"

#include "base/Text.h"

#include <QStringList>

namespace lumavert::SnippetEngine {
namespace {

bool isRemoved(char32_t c)
{
    return c == 0x061C || c == 0x0640 || (c >= 0x064B && c <= 0x065F) || c == 0x0670 || c == 0x200E
        || c == 0x200F || (c >= 0x2066 && c <= 0x2069);
}

void appendScalar(QString& out, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    } else {
        out += QChar(char16_t(c));
    }
}

} // namespace

QString fold(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (Text::isPunctuationOrSymbol(c))
            out += QLatin1Char(' ');
        else if (isRemoved(c))
            continue;
        else if (c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0671)
            out += QChar(0x0627);
        else if (c == 0x0629)
            out += QChar(0x0647);
        else if (c == 0x0643)
            out += QChar(0x06A9);
        else if (c == 0x0649 || c == 0x064A)
            out += QChar(0x06CC);
        else if (c == 0x200C || c == 0x200D)
            out += QLatin1Char(' ');
        else if (c >= 0x06F0 && c <= 0x06F9)
            out += QChar(char16_t(u'0' + (c - 0x06F0)));
        else if (c >= 0x0660 && c <= 0x0669)
            out += QChar(char16_t(u'0' + (c - 0x0660)));
        else
            appendScalar(out, c);
    }
    return out;
}

QString normalize(const QString& text)
{
    const QString folded = fold(Text::lowercased(text));
    QStringList pieces;
    QString current;
    for (const QChar c : folded) {
        if (c.isSpace()) {
            if (!current.isEmpty())
                pieces << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        pieces << current;
    return pieces.join(QLatin1Char(' '));
}

std::optional<QString> expansion(const QString& dictated, const QList<Snippet>& snippets)
{
    const QString said = normalize(dictated);
    if (said.isEmpty())
        return std::nullopt;
    for (const Snippet& snippet : snippets) {
        if (normalize(snippet.trigger) == said)
            return snippet.expansion;
    }
    return std::nullopt;
}

} // namespace lumavert::SnippetEngine
