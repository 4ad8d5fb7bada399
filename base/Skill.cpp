#include "base/Skill.h"

#include "base/Text.h"

#include <QHash>
#include <QSet>

namespace lumavert {
namespace {

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Split at every line-break character; "\r\n" leaves an empty line between the two. Views, not
// copies: a text of many short lines would otherwise cost an allocation per line.
QList<QStringView> splitLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text.at(i))) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    lines.append(text.mid(start));
    return lines;
}

QStringView trimmedOf(QStringView text, QStringView characters)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && characters.contains(text.at(begin)))
        ++begin;
    while (end > begin && characters.contains(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QStringView trimmedSpacesAndTabs(QStringView text)
{
    return trimmedOf(text, u" \t");
}

QStringList listValue(const QString& value)
{
    QStringList items;
    for (const QString& piece : value.split(QLatin1Char(','))) {
        const QStringView item = trimmedSpacesAndTabs(piece);
        if (!item.isEmpty())
            items.append(item.toString());
    }
    return items;
}

} // namespace

std::optional<Skill> Skill::parse(const QString& text, const QString& id)
{
    const QString trimmed = text.trimmed();
    QHash<QString, QString> fields;
    QString body = trimmed;

    if (trimmed.startsWith(QLatin1String("---"))) {
        const QList<QStringView> lines = splitLines(trimmed);
        qsizetype closing = -1;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (trimmedSpacesAndTabs(lines.at(i)) == QLatin1String("---")) {
                closing = i;
                break;
            }
        }
        if (lines.size() >= 2 && closing > 0) {
            for (qsizetype i = 1; i < closing; ++i) {
                const QStringView line = lines.at(i);
                const qsizetype colon = line.indexOf(QLatin1Char(':'));
                if (colon < 0)
                    continue;
                const QString key = trimmedSpacesAndTabs(line.left(colon)).toString().toLower();
                const QString value
                    = trimmedOf(trimmedSpacesAndTabs(line.mid(colon + 1)), u"\"'").toString();
                fields.insert(key, value);
            }
            QString rest;
            rest.reserve(trimmed.size());
            for (qsizetype i = closing + 1; i < lines.size(); ++i) {
                if (i > closing + 1)
                    rest += QLatin1Char('\n');
                rest += lines.at(i);
            }
            body = rest.trimmed();
        }
    }

    QStringList paragraphs;
    for (const QString& piece : body.split(QStringLiteral("\n\n"))) {
        const QString paragraph = piece.trimmed();
        if (!paragraph.isEmpty())
            paragraphs.append(paragraph);
    }

    Skill skill;
    skill.id = id;
    // A heading of "#" signs alone names nothing: an empty name would be found in every request.
    const QString heading = !paragraphs.isEmpty() && paragraphs.first().startsWith(QLatin1Char('#'))
        ? trimmedOf(paragraphs.first(), u"# ").toString()
        : QString();
    if (const QString name = fields.value(QStringLiteral("name")); !name.isEmpty())
        skill.name = name;
    else if (!heading.trimmed().isEmpty())
        skill.name = heading;
    else
        skill.name = id;

    if (fields.contains(QStringLiteral("description"))) {
        skill.summary = fields.value(QStringLiteral("description"));
    } else {
        for (const QString& paragraph : paragraphs) {
            if (!paragraph.startsWith(QLatin1Char('#'))) {
                skill.summary = Text::graphemePrefix(paragraph, maxSummary);
                break;
            }
        }
    }
    if (body.isEmpty() && skill.summary.isEmpty())
        return std::nullopt;

    skill.apps = listValue(fields.value(QStringLiteral("apps")));
    for (const QString& keyword : listValue(fields.value(QStringLiteral("keywords"))))
        skill.keywords.append(keyword.toLower());
    skill.instructions = Text::graphemePrefix(body, maxInstructions);
    return skill;
}

bool Skill::isWebDomain(const QString& entry)
{
    // The top-level domains that application ids begin with and web addresses end with.
    static const QSet<QString> topLevel { QStringLiteral("com"), QStringLiteral("org"),
        QStringLiteral("net"), QStringLiteral("io"), QStringLiteral("dev"), QStringLiteral("app"),
        QStringLiteral("ai"), QStringLiteral("edu"), QStringLiteral("gov"), QStringLiteral("me"),
        QStringLiteral("info"), QStringLiteral("co"), QStringLiteral("us"), QStringLiteral("uk"),
        QStringLiteral("eu"), QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("nl"),
        QStringLiteral("ch"), QStringLiteral("ca"), QStringLiteral("it"), QStringLiteral("es"),
        QStringLiteral("se"), QStringLiteral("jp"), QStringLiteral("tv"), QStringLiteral("xyz") };
    const QStringList labels = entry.toLower().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (labels.isEmpty() || !entry.contains(QLatin1Char('.'))
        || entry.startsWith(QLatin1String("com.")))
        return false;
    // "de.wikipedia.org" ends like an address; "org.gnome.TextEditor" only begins like one.
    return !topLevel.contains(labels.first()) || topLevel.contains(labels.last());
}

} // namespace lumavert
