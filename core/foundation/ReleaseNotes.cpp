#include "core/foundation/ReleaseNotes.h"

#include "base/Text.h"

#include <QStringList>

namespace lumavert::ReleaseNotes {
namespace {

QString trimTrailingSpacesAndTabs(QString text)
{
    while (!text.isEmpty() && (text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\t')))
        text.chop(1);
    return text;
}

// Runs of white space (line breaks included) become single spaces; the ends are trimmed.
QString collapseWhitespace(const QString& text)
{
    return text.simplified();
}

QString stripTags(const QString& text)
{
    static const IcuRegex tag(QStringLiteral("<[^>]+>"));
    return tag.replaceAll(text, QString());
}

bool isHtml(const QString& notes)
{
    static const IcuRegex element(QStringLiteral("<(h[1-6]|p|li)[ >]"), IcuRegex::CaseInsensitive);
    return element.contains(notes);
}

bool startsAsListOrHeading(const QString& text)
{
    return text.startsWith(QLatin1Char('#')) || text.startsWith(QStringLiteral("- "))
        || text.startsWith(QStringLiteral("• "));
}

QList<Block> htmlBlocks(const QString& notes)
{
    static const IcuRegex element(QStringLiteral("<(h[1-6]|p|li)\\b[^>]*>(.*?)</\\1>"),
        IcuRegex::CaseInsensitive | IcuRegex::DotMatchesAll);
    QList<Block> out;
    if (!element.isValid())
        return out;
    for (const auto& match : element.allMatches(notes)) {
        const QString text = collapseWhitespace(decodeEntities(stripTags(match.captured(2))));
        if (text.isEmpty())
            continue;
        const QString tag = match.captured(1).toLower();
        const Block::Kind kind = tag == QLatin1String("p") ? Block::Kind::paragraph
            : tag == QLatin1String("li")                   ? Block::Kind::bullet
                                                           : Block::Kind::heading;
        out << Block { kind, text };
    }
    return out;
}

QList<Block> textBlocks(const QString& notes)
{
    QList<Block> out;
    for (const QString& chunk : notes.split(QStringLiteral("\n\n"))) {
        QStringList pending;
        const auto flush = [&] {
            if (!pending.isEmpty())
                out << Block { Block::Kind::paragraph, pending.join(QLatin1Char(' ')) };
            pending.clear();
        };
        for (const QString& rawLine : chunk.split(QLatin1Char('\n'))) {
            const QString line = Text::trimSpacesAndTabs(rawLine);
            if (line.isEmpty())
                continue;
            if (line.startsWith(QLatin1Char('#'))) {
                flush();
                qsizetype hashes = 0;
                while (hashes < line.size() && line[hashes] == QLatin1Char('#'))
                    ++hashes;
                out << Block { Block::Kind::heading, Text::trimSpacesAndTabs(line.mid(hashes)) };
            } else if (line.startsWith(QStringLiteral("- "))
                || line.startsWith(QStringLiteral("• "))) {
                flush();
                out << Block { Block::Kind::bullet, Text::trimSpacesAndTabs(line.mid(2)) };
            } else {
                pending << line;
            }
        }
        flush();
    }
    return out;
}

std::optional<QString> htmlParagraph(const QString& notes)
{
    const qsizetype open = notes.indexOf(QStringLiteral("<p"), 0, Qt::CaseInsensitive);
    if (open < 0)
        return std::nullopt;
    const qsizetype close = notes.indexOf(QLatin1Char('>'), open + 2);
    if (close < 0)
        return std::nullopt;
    const qsizetype end = notes.indexOf(QStringLiteral("</p>"), close + 1, Qt::CaseInsensitive);
    if (end < 0)
        return std::nullopt;
    return decodeEntities(stripTags(notes.mid(close + 1, end - close - 1)));
}

std::optional<QString> firstPlainParagraph(const QString& notes)
{
    for (const QString& part : notes.split(QStringLiteral("\n\n"))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty() && !startsAsListOrHeading(trimmed))
            return trimmed;
    }
    return std::nullopt;
}

} // namespace

QString decodeEntities(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&rsquo;"), QStringLiteral("\u2019"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}

QList<Block> blocks(const QString& notes)
{
    return isHtml(notes) ? htmlBlocks(notes) : textBlocks(notes);
}

std::optional<QString> summary(const QString& notes)
{
    std::optional<QString> found = htmlParagraph(notes);
    if (!found)
        found = firstPlainParagraph(notes);
    if (!found)
        return std::nullopt;
    const QString text = collapseWhitespace(*found);
    if (text.isEmpty())
        return std::nullopt;
    if (Text::graphemeCount(text) <= summaryLimit)
        return text;
    return trimTrailingSpacesAndTabs(Text::graphemePrefix(text, summaryLimit - 1))
        + QStringLiteral("…");
}

} // namespace lumavert::ReleaseNotes
