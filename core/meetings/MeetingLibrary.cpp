#include "core/meetings/MeetingLibrary.h"

#include "core/base/Text.h"

#include <QCollator>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace lumavert {
namespace {

bool contains(const QString& haystack, const QString& word)
{
    return Text::foldCaseAndDiacritics(haystack).contains(Text::foldCaseAndDiacritics(word));
}

QString trimSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

// The texts a search looks through after the title, in the order of its snippets: the
// person's own notes stand after the record's lists.
QStringList recordFields(const Meeting& meeting)
{
    QStringList fields { meeting.summary, meeting.keyPoints.value_or(QStringList {}).join(u' '),
        meeting.decisions.value_or(QStringList {}).join(u' '), meeting.actionItems.join(u' ') };
    for (const auto& segment : meeting.transcript)
        fields.append(segment.speaker + QStringLiteral(": ") + segment.text);
    return fields;
}

} // namespace

namespace MeetingLibrary {

const QString& SearchCache::folded(const Meeting& meeting)
{
    auto it = m_folded.find(meeting.id);
    if (it == m_folded.end())
        it = m_folded.insert(meeting.id,
            Text::foldCaseAndDiacritics(
                meeting.defaultTitle() + u'\n' + recordFields(meeting).join(u'\n')));
    return *it;
}

namespace {

QString foldedRecord(const Meeting& meeting, SearchCache* cache)
{
    return cache ? cache->folded(meeting)
                 : Text::foldCaseAndDiacritics(
                     meeting.defaultTitle() + u'\n' + recordFields(meeting).join(u'\n'));
}

} // namespace

std::vector<Match> search(const QString& query, const std::vector<Meeting>& meetings,
    const std::function<QString(const Meeting&)>& ownNotes, SearchCache* cache)
{
    std::vector<const Meeting*> records;
    records.reserve(meetings.size());
    for (const Meeting& meeting : meetings)
        records.push_back(&meeting);
    return search(query, records, ownNotes, cache);
}

std::vector<Match> search(const QString& query, const std::vector<const Meeting*>& meetings,
    const std::function<QString(const Meeting&)>& ownNotes, SearchCache* cache)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = query.split(space, Qt::SkipEmptyParts);
    QStringList foldedWords;
    for (const QString& word : words)
        foldedWords << Text::foldCaseAndDiacritics(word);
    std::vector<Match> matches;
    for (const Meeting* each : meetings) {
        const Meeting& meeting = *each;
        if (words.isEmpty()) {
            matches.push_back({ meeting.id, std::nullopt });
            continue;
        }
        const QString notes = ownNotes ? ownNotes(meeting) : QString();
        const QString record = foldedRecord(meeting, cache);
        const QString foldedNotes = Text::foldCaseAndDiacritics(notes);
        if (!std::all_of(foldedWords.begin(), foldedWords.end(), [&](const QString& word) {
                return record.contains(word) || foldedNotes.contains(word);
            }))
            continue;
        QStringList fields = recordFields(meeting);
        fields.insert(4, notes);
        const QString title = meeting.defaultTitle();
        if (std::all_of(words.begin(), words.end(),
                [&](const QString& word) { return contains(title, word); })) {
            matches.push_back({ meeting.id, std::nullopt });
            continue;
        }
        std::optional<QString> excerpt;
        for (const QString& field : fields) {
            for (const QString& word : words) {
                if (contains(field, word)) {
                    excerpt = snippet(field, word);
                    break;
                }
            }
            if (excerpt)
                break;
        }
        matches.push_back({ meeting.id, excerpt });
    }
    return matches;
}

QString snippet(const QString& rawText, const QString& word)
{
    QString text = rawText;
    text.replace(u'\n', u' ');
    const QStringList characters = Text::graphemes(text);
    // The folded text, with the character each folded unit came from.
    QString folded;
    std::vector<qsizetype> owner;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const QString f = Text::foldCaseAndDiacritics(characters[i]);
        folded += f;
        owner.insert(owner.end(), std::size_t(f.size()), i);
    }
    const QString needle = Text::foldCaseAndDiacritics(word);
    const qsizetype at = needle.isEmpty() ? -1 : folded.indexOf(needle);
    const qsizetype count = characters.size();
    if (at < 0)
        return characters.mid(0, 80).join(QString());
    const qsizetype first = owner[std::size_t(at)];
    const qsizetype last = owner[std::size_t(at + needle.size() - 1)] + 1;
    qsizetype start = std::max<qsizetype>(first - 30, 0);
    qsizetype end = std::min<qsizetype>(last + 50, count);
    if (start > 0) {
        for (qsizetype i = start; i < first; ++i) {
            if (characters[i] == QStringLiteral(" ")) {
                start = i + 1;
                break;
            }
        }
    }
    if (end < count) {
        for (qsizetype i = end - 1; i >= last; --i) {
            if (characters[i] == QStringLiteral(" ")) {
                end = i;
                break;
            }
        }
    }
    QString excerpt = trimSpacesAndTabs(characters.mid(start, end - start).join(QString()));
    if (start > 0)
        excerpt.prepend(QChar(0x2026));
    if (end < count)
        excerpt.append(QChar(0x2026));
    return excerpt;
}

std::optional<QString> series(const Meeting& meeting)
{
    if (!meeting.calendarTitle)
        return std::nullopt;
    const QString title = meeting.calendarTitle->trimmed();
    if (title.isEmpty())
        return std::nullopt;
    return title;
}

QStringList seriesNames(const std::vector<Meeting>& meetings)
{
    struct Group
    {
        QString name;
        int count = 0;
        QDateTime latest;
        int order = 0;
    };
    QHash<QString, Group> groups;
    for (const Meeting& meeting : meetings) {
        const auto name = series(meeting);
        if (!name)
            continue;
        auto it = groups.find(name->toLower());
        if (it == groups.end())
            it = groups.insert(
                name->toLower(), { *name, 0, meeting.startedAt, int(groups.size()) });
        ++it->count;
        it->latest = std::max(it->latest, meeting.startedAt);
    }
    std::vector<Group> kept;
    for (const Group& group : groups) {
        if (group.count > 1)
            kept.push_back(group);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Group& a, const Group& b) {
        return a.latest != b.latest ? a.latest > b.latest : a.order < b.order;
    });
    QStringList names;
    for (const Group& group : kept)
        names.append(group.name);
    return names;
}

bool isInSeries(const Meeting& meeting, const QString& name)
{
    const auto own = series(meeting);
    return own && own->compare(name, Qt::CaseInsensitive) == 0;
}

QStringList folderNames(const std::vector<Meeting>& meetings)
{
    QStringList names;
    for (const Meeting& meeting : meetings) {
        if (!meeting.folder)
            continue;
        const QString name = trimSpacesAndTabs(*meeting.folder);
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    // The C locale collates by code point, numbers digit by digit: English stands in for it.
    const QLocale system = QLocale::system();
    QCollator collator(system.language() == QLocale::C ? QLocale(QLocale::English) : system);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(),
        [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return names;
}

QStringList myTasks(const QStringList& actionItems, const QString& userName)
{
    QStringList mine { QStringLiteral("you"), QStringLiteral("me"), QStringLiteral("شما"),
        QStringLiteral("من") };
    const QString name = trimSpacesAndTabs(userName);
    if (!name.isEmpty()) {
        mine.append(name.toLower());
        const QString first = name.split(u' ', Qt::SkipEmptyParts).value(0);
        if (!first.isEmpty())
            mine.append(first.toLower());
    }
    QStringList tasks;
    for (const QString& item : actionItems) {
        const qsizetype colon = item.indexOf(u':');
        if (colon < 0)
            continue;
        const QString owner = trimSpacesAndTabs(item.left(colon));
        const QString task = trimSpacesAndTabs(item.mid(colon + 1));
        if (!owner.isEmpty() && !task.isEmpty() && mine.contains(owner.toLower()))
            tasks.append(task);
    }
    return tasks;
}

} // namespace MeetingLibrary

namespace MeetingText {

QString bulletLines(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        qsizetype spaces = 0;
        while (spaces < line.size() && line[spaces] == u' ')
            ++spaces;
        const QStringView rest = QStringView(line).mid(spaces);
        if (rest.startsWith(u"- ") || rest.startsWith(u"* "))
            line = QString(spaces, u' ') + QStringLiteral("\u2022 ") + rest.mid(2).toString();
        line.remove(QStringLiteral("**"));
    }
    return lines.join(u'\n');
}

} // namespace MeetingText
} // namespace lumavert
