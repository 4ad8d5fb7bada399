#include "core/finishing/ContextHints.h"

#include "core/foundation/Text.h"

#include <QSet>

namespace lumavert::ContextHints {
namespace {

QString trimHorizontal(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto horizontal = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t')
            || c.category() == QChar::Separator_Space;
    };
    while (start < end && horizontal(text.at(start)))
        ++start;
    while (end > start && horizontal(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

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

} // namespace lumavert::ContextHints
