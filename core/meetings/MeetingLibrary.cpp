#include "core/meetings/MeetingLibrary.h"

#include "base/CharacterIterator.h"
#include "base/Text.h"

#include <QCollator>
#include <QHash>
#include <QRegularExpression>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace lumavert {
namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool contains(const QString& haystack, const QString& word)
{
    return MeetingLibrary::folded(haystack).contains(MeetingLibrary::folded(word));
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

// The user-perceived characters of a text, one end at a time. ASCII without line feeds has one
// per code unit; other text is split by ICU, with one iterator per thread (making one costs far
// more than a short text's breaks).
class Characters
{
public:
    explicit Characters(const QString& text)
        : m_size(text.size())
        , m_ascii(isAscii(text))
        , m_text(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()))
    {
        if (!m_ascii) {
            m_iterator = iterator();
            if (m_iterator) {
                m_iterator->setText(m_text);
                m_iterator->first();
            }
        }
    }
    ~Characters()
    {
        // The iterator keeps a reference to its text: leave it on one that outlives it.
        static const icu::UnicodeString nothing;
        if (m_iterator)
            m_iterator->setText(nothing);
    }
    Characters(const Characters&) = delete;
    Characters& operator=(const Characters&) = delete;

    // The end of the next character; -1 after the last.
    qsizetype next()
    {
        if (m_ascii || !m_iterator) {
            if (m_at >= m_size)
                return -1;
            return ++m_at;
        }
        const int32_t end = m_iterator->next();
        return end == icu::BreakIterator::DONE ? -1 : qsizetype(end);
    }

private:
    static icu::BreakIterator* iterator()
    {
        thread_local const std::unique_ptr<icu::BreakIterator> cached
            = Text::newCharacterIterator();
        return cached.get();
    }

    qsizetype m_size = 0;
    bool m_ascii = true;
    icu::UnicodeString m_text;
    icu::BreakIterator* m_iterator = nullptr;
    qsizetype m_at = 0;
};

// One character folded. The same few accented letters come back again and again: each thread
// keeps what it folded, within bounds.
QString foldedCharacter(QStringView character)
{
    if (character.size() == 1 && character[0].unicode() < 0x80)
        return QString(character[0].toLower());
    thread_local QHash<QString, QString> known;
    const QString key = character.toString();
    if (const auto found = known.constFind(key); found != known.cend())
        return *found;
    if (known.size() >= 4096)
        known.clear();
    return *known.insert(key, Text::foldCaseAndDiacritics(key));
}

// The texts a search looks through after the title, in the order of its snippets: the
// person's own notes stand after the record's lists.
QStringList listFields(const Meeting& meeting)
{
    return { meeting.summary, meeting.keyPoints.value_or(QStringList {}).join(u' '),
        meeting.decisions.value_or(QStringList {}).join(u' '), meeting.actionItems.join(u' ') };
}

QStringList recordFields(const Meeting& meeting)
{
    QStringList fields = listFields(meeting);
    for (const auto& segment : meeting.transcript)
        fields.append(MeetingLibrary::segmentField(segment));
    return fields;
}

} // namespace

namespace MeetingLibrary {

const QString& SearchCache::folded(const Meeting& meeting)
{
    auto it = m_folded.find(meeting.id);
    if (it == m_folded.end())
        it = m_folded.insert(meeting.id,
            MeetingLibrary::folded(
                meeting.defaultTitle() + u'\n' + recordFields(meeting).join(u'\n')));
    return *it;
}

namespace {

QString foldedRecord(const Meeting& meeting, SearchCache* cache)
{
    return cache ? cache->folded(meeting)
                 : folded(meeting.defaultTitle() + u'\n' + recordFields(meeting).join(u'\n'));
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
    const QStringList words = searchWords(query);
    QStringList foldedWords;
    for (const QString& word : words)
        foldedWords << folded(word);
    std::vector<Match> matches;
    for (const Meeting* each : meetings) {
        const Meeting& meeting = *each;
        if (words.isEmpty()) {
            matches.push_back({ meeting.id, std::nullopt });
            continue;
        }
        const QString notes = ownNotes ? ownNotes(meeting) : QString();
        const QString record = foldedRecord(meeting, cache);
        const QString foldedNotes = folded(notes);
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

QStringList searchWords(const QString& query)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return query.split(space, Qt::SkipEmptyParts);
}

QString folded(const QString& text)
{
    // Folding ASCII is lowering its letters; most texts are ASCII and skip the Unicode tables.
    if (isAscii(text))
        return text.toLower();
    return Text::foldCaseAndDiacritics(text);
}

QStringList leadingFields(const Meeting& meeting, const QString& ownNotes)
{
    QStringList fields = listFields(meeting);
    fields.append(ownNotes);
    return fields;
}

QString segmentField(const Meeting::Segment& segment)
{
    return segment.speaker + QStringLiteral(": ") + segment.text;
}

QString snippet(const QString& rawText, const QString& word)
{
    QString text = rawText;
    text.replace(u'\n', u' ');
    const QString needle = folded(word);
    Characters characters(text);
    // Where each user-perceived character starts, up to the last one read.
    std::vector<qsizetype> bounds { 0 };
    // The folded text, with the character each folded unit came from.
    QString foldedText;
    std::vector<qsizetype> owner;
    const qsizetype expected = std::min<qsizetype>(text.size(), 256);
    bounds.reserve(std::size_t(expected) + 1);
    owner.reserve(std::size_t(expected));
    foldedText.reserve(expected);
    const auto read = [&] {
        const qsizetype next = characters.next();
        if (next < 0)
            return false;
        const qsizetype index = qsizetype(bounds.size()) - 1;
        const QStringView character = QStringView(text).mid(bounds.back(), next - bounds.back());
        if (character.size() == 1 && character[0].unicode() < 0x80) {
            foldedText.append(character[0].toLower());
            owner.push_back(index);
        } else {
            const QString f = foldedCharacter(character);
            foldedText += f;
            owner.insert(owner.end(), std::size_t(f.size()), index);
        }
        bounds.push_back(next);
        return true;
    };
    // Characters are read only as far as the window needs: up to the word, then 50 more and one
    // to tell whether the text goes on.
    qsizetype at = -1;
    while (!needle.isEmpty() && at < 0) {
        const qsizetype before = foldedText.size();
        if (!read())
            break;
        at = foldedText.indexOf(needle, std::max<qsizetype>(0, before - needle.size() + 1));
    }
    const auto readTo = [&](qsizetype count) {
        while (qsizetype(bounds.size()) - 1 < count && read()) { }
    };
    const auto piece = [&](qsizetype from, qsizetype to) {
        return text.mid(
            bounds[std::size_t(from)], bounds[std::size_t(to)] - bounds[std::size_t(from)]);
    };
    const auto isSpace = [&](qsizetype i) {
        return bounds[std::size_t(i) + 1] - bounds[std::size_t(i)] == 1
            && text[bounds[std::size_t(i)]] == u' ';
    };
    if (at < 0) {
        readTo(80);
        return piece(0, std::min<qsizetype>(80, qsizetype(bounds.size()) - 1));
    }
    const qsizetype first = owner[std::size_t(at)];
    const qsizetype last = owner[std::size_t(at + needle.size() - 1)] + 1;
    readTo(last + 51);
    const qsizetype count = qsizetype(bounds.size()) - 1;
    qsizetype start = std::max<qsizetype>(first - 30, 0);
    qsizetype end = std::min<qsizetype>(last + 50, count);
    if (start > 0) {
        for (qsizetype i = start; i < first; ++i) {
            if (isSpace(i)) {
                start = i + 1;
                break;
            }
        }
    }
    if (end < count) {
        for (qsizetype i = end - 1; i >= last; --i) {
            if (isSpace(i)) {
                end = i;
                break;
            }
        }
    }
    QString excerpt = trimSpacesAndTabs(piece(start, end));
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

namespace {

template<typename T> std::vector<const Meeting*> pointers(const std::vector<T>& meetings)
{
    std::vector<const Meeting*> records;
    records.reserve(meetings.size());
    for (const Meeting& meeting : meetings)
        records.push_back(&meeting);
    return records;
}

} // namespace

QStringList seriesNames(const std::vector<Meeting>& meetings)
{
    return seriesNames(pointers(meetings));
}

QStringList seriesNames(const std::vector<const Meeting*>& meetings)
{
    struct Group
    {
        QString name;
        int count = 0;
        QDateTime latest;
        int order = 0;
    };
    QHash<QString, Group> groups;
    for (const Meeting* each : meetings) {
        const Meeting& meeting = *each;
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
    return folderNames(pointers(meetings));
}

QStringList folderNames(const std::vector<const Meeting*>& meetings)
{
    QStringList names;
    for (const Meeting* meeting : meetings) {
        if (!meeting->folder)
            continue;
        const QString name = trimSpacesAndTabs(*meeting->folder);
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

Meeting listing(const Meeting& meeting)
{
    Meeting listed(meeting.id, meeting.startedAt, meeting.includesSystemAudio);
    listed.title = meeting.title;
    listed.duration = meeting.duration;
    listed.status = meeting.status;
    listed.summary = meeting.summary;
    listed.kindRaw = meeting.kindRaw;
    listed.sourceName = meeting.sourceName;
    listed.hasVideo = meeting.hasVideo;
    listed.calendarTitle = meeting.calendarTitle;
    listed.folder = meeting.folder;
    listed.isDemo = meeting.isDemo;
    return listed;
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
