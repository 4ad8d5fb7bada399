#include "core/meetings/GranolaImport.h"

#include "base/Text.h"
#include "core/meetings/TranscriptImport.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTimeZone>
#include <QUuid>

namespace lumavert::GranolaImport {
namespace {

const QString quote = QStringLiteral("\"");

struct Columns
{
    qsizetype title = -1;
    qsizetype created = -1;
    qsizetype summary = -1;
    qsizetype notes = -1;
    qsizetype transcript = -1;
};

Columns columnsOf(const QStringList& header)
{
    Columns columns;
    const std::pair<const char*, qsizetype Columns::*> names[] = {
        { "document_title", &Columns::title },
        { "document_created", &Columns::created },
        { "summary", &Columns::summary },
        { "notes", &Columns::notes },
        { "transcript", &Columns::transcript },
    };
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QString name = Text::trimSpacesAndTabs(header.at(i)).toLower();
        for (const auto& [text, member] : names)
            if (columns.*member < 0 && name == QLatin1String(text))
                columns.*member = i;
    }
    return columns;
}

QString cell(const QStringList& row, qsizetype column)
{
    if (column < 0 || column >= row.size())
        return {};
    return row.at(column).trimmed();
}

// The stored form keeps whole seconds in UTC; the item is what the store will read back.
QDateTime wholeSecondUtc(const QDateTime& time)
{
    return QDateTime::fromSecsSinceEpoch(time.toSecsSinceEpoch(), QTimeZone::utc());
}

std::optional<QDateTime> internetDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(Z|([+-])(\d{2}):(\d{2}))$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    auto number = [&](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const int milliseconds = (match.captured(7) + QStringLiteral("000")).left(3).toInt();
    const QTime time(number(4), number(5), number(6), milliseconds);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offset = 0;
    if (match.captured(8) != u"Z") {
        if (number(10) > 23 || number(11) > 59)
            return std::nullopt;
        offset = (number(10) * 3600 + number(11) * 60) * (match.captured(9) == u"-" ? -1 : 1);
    }
    const QDateTime result(date, time, QTimeZone(offset));
    if (!result.isValid())
        return std::nullopt;
    return result;
}

std::optional<QDateTime> localDate(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?: (\d{2}):(\d{2})(?::(\d{2}))?)?$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    auto number = [&](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QTime time = match.hasCaptured(4) ? QTime(number(4), number(5), number(6)) : QTime(0, 0);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime result(date, time, Qt::LocalTime);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

} // namespace

std::vector<QStringList> parseCSV(const QString& text)
{
    QString source = text;
    // Marks first, so that a mark between a carriage return and its line feed ends the line.
    source.remove(QChar(0xFEFF));
    source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A quote, comma or line feed with a combining mark on it is an ordinary character. The
    // characters are walked in place: an export of many megabytes is not split into strings.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, source);
    const QStringView all(source);
    qsizetype at = 0;
    auto next = [&]() -> QStringView {
        const qsizetype end = finder.toNextBoundary();
        const qsizetype stop = end < 0 ? all.size() : end;
        const QStringView c = all.sliced(at, stop - at);
        at = stop;
        return c;
    };
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // The character after a closing quote, read ahead and handled outside the quotes.
    QStringView pending;
    while (!pending.isEmpty() || at < all.size()) {
        const QStringView c = pending.isEmpty() ? next() : pending;
        pending = QStringView();
        if (quoted) {
            if (c != quote) {
                field += c;
                continue;
            }
            const QStringView after = at < all.size() ? next() : QStringView();
            if (after == quote) {
                field += quote;
                continue;
            }
            quoted = false;
            pending = after;
            continue;
        }
        if (c == quote && field.isEmpty()) {
            quoted = true;
        } else if (c == u",") {
            row.append(field);
            field.clear();
        } else if (c == u"\n") {
            row.append(field);
            rows.push_back(row);
            row.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.push_back(row);
    }
    std::erase_if(rows, [](const QStringList& r) { return r.size() == 1 && r.front().isEmpty(); });
    return rows;
}

std::optional<QDateTime> parseDate(const QString& text)
{
    if (auto date = internetDate(text))
        return date;
    return localDate(text);
}

QString cleanLine(const QString& line)
{
    QString text = Text::trimSpacesAndTabs(line);
    qsizetype hashes = 0;
    while (hashes < text.size() && text.at(hashes) == u'#')
        ++hashes;
    text.remove(0, hashes);
    for (const QString& mark : { QStringLiteral("- "), QStringLiteral("* "), QStringLiteral("• ") })
        if (text.startsWith(mark))
            text.remove(0, mark.size());
    text.remove(QStringLiteral("**"));
    return Text::trimSpacesAndTabs(text);
}

QString cleanText(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = cleanLine(line);
    QString joined = lines.join(u'\n');
    // One pass, no overlaps: four line feeds become three.
    joined.replace(QStringLiteral("\n\n\n"), QStringLiteral("\n\n"));
    return joined.trimmed();
}

std::optional<std::vector<Item>> items(const QString& text, const QDateTime& now)
{
    const std::vector<QStringList> rows = parseCSV(text);
    if (rows.empty())
        return std::nullopt;
    const Columns columns = columnsOf(rows.front());
    if (columns.title < 0 || (columns.summary < 0 && columns.notes < 0 && columns.transcript < 0))
        return std::nullopt;
    std::vector<Item> result;
    for (size_t r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        const QString title = cell(row, columns.title);
        const QString summary = cell(row, columns.summary);
        const QString transcriptText = cell(row, columns.transcript);
        if (title.isEmpty() && summary.isEmpty() && transcriptText.isEmpty())
            continue;
        const TranscriptImport::Result transcript
            = TranscriptImport::parse(transcriptText, QStringLiteral("txt"));
        const QDateTime start = parseDate(cell(row, columns.created)).value_or(now);

        Item item;
        Meeting& meeting = item.meeting;
        meeting = Meeting(QUuid::createUuid(), wholeSecondUtc(start), true);
        meeting.title = title.isEmpty() ? QStringLiteral("Granola meeting") : title;
        meeting.duration = transcript.duration;
        meeting.status = Meeting::Status::ready();
        meeting.summary = cleanText(summary);
        meeting.transcript = transcript.segments;
        if (!title.isEmpty())
            meeting.calendarTitle = title;
        meeting.titleIsUser = true;
        meeting.sourceName = QStringLiteral("Granola");

        for (const QString& piece : cell(row, columns.notes).split(u'\n', Qt::SkipEmptyParts)) {
            const QString line = Text::trimSpacesAndTabs(piece);
            if (!line.isEmpty())
                item.notes.lines.push_back({ cleanText(line), std::nullopt });
        }
        result.push_back(std::move(item));
    }
    return result;
}

} // namespace lumavert::GranolaImport
