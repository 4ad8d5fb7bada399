#include "core/meetings/Meeting.h"
#include "core/meetings/AudioImport.h"

#include "base/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextBoundaryFinder>

#include <cmath>

namespace lumavert {

using Json::Error;
using Json::Result;

std::optional<Meeting::Kind> Meeting::kindFromRaw(const QString& raw)
{
    if (raw == u"meeting")
        return Kind::meeting;
    if (raw == u"voiceMessage")
        return Kind::voiceMessage;
    if (raw == u"recording")
        return Kind::recording;
    if (raw == u"transcript")
        return Kind::transcript;
    return std::nullopt;
}

QString Meeting::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::meeting:
        return QStringLiteral("meeting");
    case Kind::voiceMessage:
        return QStringLiteral("voiceMessage");
    case Kind::recording:
        return QStringLiteral("recording");
    case Kind::transcript:
        return QStringLiteral("transcript");
    }
    return QStringLiteral("meeting");
}

Meeting::Meeting(const QUuid& id, const QDateTime& startedAt, bool includesSystemAudio)
    : id(id)
    , startedAt(startedAt)
    , includesSystemAudio(includesSystemAudio)
{
}

Meeting::Kind Meeting::kind() const
{
    if (!kindRaw)
        return Kind::meeting;
    return kindFromRaw(*kindRaw).value_or(Kind::meeting);
}

void Meeting::setKind(Kind kind)
{
    if (kind == Kind::meeting)
        kindRaw.reset();
    else
        kindRaw = rawValue(kind);
}

bool Meeting::isTranscription() const
{
    return kindRaw
        && (*kindRaw == u"voiceMessage" || *kindRaw == u"recording" || *kindRaw == u"transcript");
}

bool Meeting::cameAsText() const
{
    return kind() == Kind::transcript
        || (sourceName && AudioImport::fileKind(*sourceName) == AudioImport::FileKind::transcript);
}

QString Meeting::baseLanguage(const QString& code)
{
    const QStringList pieces = code.split(u'-', Qt::SkipEmptyParts);
    return (pieces.isEmpty() ? code : pieces.first()).toLower();
}

std::optional<Meeting::SavedTranslation> Meeting::savedTranslation(const QString& language) const
{
    if (!translations)
        return std::nullopt;
    const QString base = baseLanguage(language);
    for (auto it = translations->rbegin(); it != translations->rend(); ++it) {
        if (baseLanguage(it->language) == base)
            return *it;
    }
    return std::nullopt;
}

void Meeting::saveTranslation(const QString& text, const QString& language)
{
    const QString base = baseLanguage(language);
    std::vector<SavedTranslation> kept;
    for (const SavedTranslation& entry : translations.value_or(std::vector<SavedTranslation> {})) {
        if (baseLanguage(entry.language) != base)
            kept.push_back(entry);
    }
    kept.push_back({ language, text });
    translations = std::move(kept);
}

void Meeting::saveReply(const SavedReply& reply, const std::optional<QDateTime>& replacing)
{
    std::vector<SavedReply> kept;
    for (const SavedReply& entry : replies.value_or(std::vector<SavedReply> {})) {
        if ((replacing && entry.date == *replacing) || entry.text == reply.text)
            continue;
        kept.push_back(entry);
    }
    kept.push_back(reply);
    if (kept.size() > std::size_t(maxReplies))
        kept.erase(kept.begin(), kept.end() - maxReplies);
    replies = std::move(kept);
}

namespace {

// Grapheme boundaries of `text`, the first 0 and the last text.size().
std::vector<qsizetype> graphemeBounds(const QString& text)
{
    std::vector<qsizetype> bounds { 0 };
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1)
        bounds.push_back(finder.position());
    if (bounds.back() != text.size())
        bounds.push_back(text.size());
    return bounds;
}

qsizetype graphemeCount(const QString& text)
{
    return text.isEmpty() ? 0 : qsizetype(graphemeBounds(text).size()) - 1;
}

bool isClipTrim(QChar c)
{
    return c == u' ' || c == u',' || c == QChar(0x060C) || c == u'.' || c == u';' || c == u':';
}

} // namespace

QString Meeting::clippedText(const QString& text, int limit)
{
    if (graphemeCount(text) <= limit)
        return text;
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    QStringList taken;
    qsizetype length = 0;
    for (const QString& word : words) {
        const qsizetype next = length + graphemeCount(word) + (taken.isEmpty() ? 0 : 1);
        if (next > limit)
            break;
        taken.append(word);
        length = next;
    }
    QString result;
    if (!taken.isEmpty()) {
        result = taken.join(u' ');
    } else {
        const std::vector<qsizetype> bounds = graphemeBounds(text);
        result = text.left(bounds[std::size_t(std::max(0, limit))]);
    }
    qsizetype first = 0;
    qsizetype last = result.size();
    while (first < last && isClipTrim(result.at(first)))
        ++first;
    while (last > first && isClipTrim(result.at(last - 1)))
        --last;
    return result.mid(first, last - first) + QChar(0x2026);
}

namespace MeetingJson {
namespace {

Error missing(const QString& key)
{
    return { key, QStringLiteral("missing") };
}

Error wrongType(const QString& key)
{
    return { key, QStringLiteral("wrong type") };
}

bool absent(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    return v.isUndefined() || v.isNull();
}

Result<QString> string(const QJsonObject& object, const QString& key)
{
    if (absent(object, key))
        return tl::make_unexpected(missing(key));
    const QJsonValue v = object.value(key);
    if (!v.isString())
        return tl::make_unexpected(wrongType(key));
    return v.toString();
}

Result<double> number(const QJsonObject& object, const QString& key)
{
    if (absent(object, key))
        return tl::make_unexpected(missing(key));
    const QJsonValue v = object.value(key);
    if (!v.isDouble())
        return tl::make_unexpected(wrongType(key));
    return v.toDouble();
}

Result<bool> boolean(const QJsonObject& object, const QString& key)
{
    if (absent(object, key))
        return tl::make_unexpected(missing(key));
    const QJsonValue v = object.value(key);
    if (!v.isBool())
        return tl::make_unexpected(wrongType(key));
    return v.toBool();
}

Result<QStringList> strings(const QJsonObject& object, const QString& key)
{
    if (absent(object, key))
        return tl::make_unexpected(missing(key));
    const QJsonValue v = object.value(key);
    if (!v.isArray())
        return tl::make_unexpected(wrongType(key));
    QStringList out;
    for (const QJsonValue& element : v.toArray()) {
        if (!element.isString())
            return tl::make_unexpected(wrongType(key));
        out.append(element.toString());
    }
    return out;
}

Result<QDateTime> date(const QJsonObject& object, const QString& key)
{
    auto text = string(object, key);
    if (!text)
        return tl::make_unexpected(text.error());
    if (auto parsed = parseDate(*text))
        return *parsed;
    return tl::make_unexpected(Error { key, QStringLiteral("not a whole-second UTC date") });
}

Result<qint64> integer(const QJsonObject& object, const QString& key)
{
    auto value = number(object, key);
    if (!value)
        return tl::make_unexpected(value.error());
    const QJsonValue v = object.value(key);
    // A value past 2^53 arrives as a double; an integer stored as such reads back exactly.
    const qint64 asInteger = v.toInteger(std::numeric_limits<qint64>::min());
    if (asInteger != std::numeric_limits<qint64>::min() || *value == double(asInteger))
        return asInteger;
    if (std::isfinite(*value) && std::trunc(*value) == *value && std::fabs(*value) < 9.2e18)
        return qint64(*value);
    return tl::make_unexpected(wrongType(key));
}

// An optional member: absent or null gives nothing; present with a wrong type fails the file.
template<typename T, typename F>
Result<std::optional<T>> optional(const QJsonObject& object, const QString& key, F read)
{
    if (absent(object, key))
        return std::optional<T> {};
    Result<T> value = read(object, key);
    if (!value)
        return tl::make_unexpected(value.error());
    return std::optional<T> { std::move(*value) };
}

template<typename T, typename F>
Result<std::vector<T>> list(const QJsonObject& object, const QString& key, F readElement)
{
    if (absent(object, key))
        return tl::make_unexpected(missing(key));
    const QJsonValue v = object.value(key);
    if (!v.isArray())
        return tl::make_unexpected(wrongType(key));
    const QJsonArray array = v.toArray();
    std::vector<T> out;
    out.reserve(std::size_t(array.size()));
    for (const QJsonValue& element : array) {
        Result<T> item = readElement(element);
        if (!item)
            return tl::make_unexpected(Error { key, item.error().text() });
        out.push_back(std::move(*item));
    }
    return out;
}

Result<QJsonObject> objectOf(const QJsonValue& value)
{
    if (!value.isObject())
        return tl::make_unexpected(Error { {}, QStringLiteral("not an object") });
    return value.toObject();
}

Result<Meeting::Topic> decodeTopic(const QJsonValue& value)
{
    auto object = objectOf(value);
    if (!object)
        return tl::make_unexpected(object.error());
    auto title = string(*object, QStringLiteral("title"));
    auto start = optional<double>(*object, QStringLiteral("start"), number);
    auto points = strings(*object, QStringLiteral("points"));
    if (!title)
        return tl::make_unexpected(title.error());
    if (!start)
        return tl::make_unexpected(start.error());
    if (!points)
        return tl::make_unexpected(points.error());
    return Meeting::Topic { *title, *start, *points };
}

Result<Meeting::SavedTranslation> decodeTranslation(const QJsonValue& value)
{
    auto object = objectOf(value);
    if (!object)
        return tl::make_unexpected(object.error());
    auto language = string(*object, QStringLiteral("language"));
    auto text = string(*object, QStringLiteral("text"));
    if (!language)
        return tl::make_unexpected(language.error());
    if (!text)
        return tl::make_unexpected(text.error());
    return Meeting::SavedTranslation { *language, *text };
}

Result<Meeting::SavedReply> decodeReply(const QJsonValue& value)
{
    auto object = objectOf(value);
    if (!object)
        return tl::make_unexpected(object.error());
    auto text = string(*object, QStringLiteral("text"));
    auto language = string(*object, QStringLiteral("language"));
    auto instruction = string(*object, QStringLiteral("instruction"));
    auto when = date(*object, QStringLiteral("date"));
    for (const Error* error :
        { text ? nullptr : &text.error(), language ? nullptr : &language.error(),
            instruction ? nullptr : &instruction.error(), when ? nullptr : &when.error() }) {
        if (error)
            return tl::make_unexpected(*error);
    }
    return Meeting::SavedReply { *text, *language, *instruction, *when };
}

Result<Meeting::Status> decodeStatus(const QJsonObject& object)
{
    auto status = object.value(QStringLiteral("status"));
    if (status.isUndefined() || status.isNull())
        return tl::make_unexpected(missing(QStringLiteral("status")));
    if (!status.isObject())
        return tl::make_unexpected(wrongType(QStringLiteral("status")));
    const QJsonObject cases = status.toObject();
    static const std::pair<const char16_t*, Meeting::Status::Case> names[] = {
        { u"recording", Meeting::Status::Case::recording },
        { u"processing", Meeting::Status::Case::processing },
        { u"ready", Meeting::Status::Case::ready },
        { u"failed", Meeting::Status::Case::failed },
    };
    std::optional<std::pair<QString, Meeting::Status::Case>> found;
    int matches = 0;
    for (const auto& [name, value] : names) {
        if (cases.contains(QString::fromUtf16(name))) {
            ++matches;
            found = std::pair { QString::fromUtf16(name), value };
        }
    }
    if (matches != 1)
        return tl::make_unexpected(Error { QStringLiteral("status"),
            QStringLiteral("Invalid number of keys found, expected one.") });
    const QJsonValue payload = cases.value(found->first);
    if (!payload.isObject())
        return tl::make_unexpected(wrongType(QStringLiteral("status")));
    if (found->second != Meeting::Status::Case::failed)
        return Meeting::Status { found->second, {} };
    auto reason = string(payload.toObject(), QStringLiteral("_0"));
    if (!reason)
        return tl::make_unexpected(Error { QStringLiteral("status"), reason.error().text() });
    return Meeting::Status::failed(*reason);
}

QJsonObject encodeStatus(const Meeting::Status& status)
{
    switch (status.value) {
    case Meeting::Status::Case::recording:
        return { { QStringLiteral("recording"), QJsonObject {} } };
    case Meeting::Status::Case::processing:
        return { { QStringLiteral("processing"), QJsonObject {} } };
    case Meeting::Status::Case::ready:
        return { { QStringLiteral("ready"), QJsonObject {} } };
    case Meeting::Status::Case::failed:
        return { { QStringLiteral("failed"),
            QJsonObject { { QStringLiteral("_0"), status.reason } } } };
    }
    return {};
}

// A non-finite optional number cannot be written; it is left out so the record still saves.
void putNumber(QJsonObject& object, const QString& key, const std::optional<double>& value)
{
    if (!value)
        return;
    if (!std::isfinite(*value)) {
        qCWarning(Log::history).noquote()
            << QStringLiteral("meeting record: leaving out the non-finite %1").arg(key);
        return;
    }
    object.insert(key, *value);
}

void putStrings(QJsonObject& object, const QString& key, const std::optional<QStringList>& value)
{
    if (value)
        object.insert(key, QJsonArray::fromStringList(*value));
}

template<typename T> void putBool(QJsonObject& object, const QString& key, const T& value)
{
    if (value)
        object.insert(key, *value);
}

void putText(QJsonObject& object, const QString& key, const std::optional<QString>& value)
{
    if (value)
        object.insert(key, *value);
}

bool digits(const QString& text, qsizetype from, qsizetype count, int& out)
{
    out = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return false;
        out = out * 10 + (c.unicode() - u'0');
    }
    return true;
}

} // namespace

QString dateText(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

std::optional<QDateTime> parseDate(const QString& text)
{
    // Qt::ISODate also takes fractions and offsets; the file holds only this one form.
    if (text.size() != 20 || text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != u'T'
        || text.at(13) != u':' || text.at(16) != u':' || text.at(19) != u'Z')
        return std::nullopt;
    int year, month, day, hour, minute, second;
    if (!digits(text, 0, 4, year) || !digits(text, 5, 2, month) || !digits(text, 8, 2, day)
        || !digits(text, 11, 2, hour) || !digits(text, 14, 2, minute)
        || !digits(text, 17, 2, second))
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QJsonObject encodeSegment(const Meeting::Segment& segment)
{
    QJsonObject object { { QStringLiteral("speaker"), segment.speaker },
        { QStringLiteral("text"), segment.text } };
    putNumber(object, QStringLiteral("start"), segment.start);
    return object;
}

Result<Meeting::Segment> decodeSegment(const QJsonValue& value)
{
    // The bulk of an hour-long record: one pass over the members instead of a lookup per key.
    if (!value.isObject())
        return tl::make_unexpected(Error { {}, QStringLiteral("not an object") });
    const QJsonObject object = value.toObject();
    const QJsonValue speaker = object.value(QLatin1StringView("speaker"));
    const QJsonValue text = object.value(QLatin1StringView("text"));
    const QJsonValue start = object.value(QLatin1StringView("start"));
    if (!speaker.isString())
        return tl::make_unexpected(speaker.isUndefined() || speaker.isNull()
                ? missing(QStringLiteral("speaker"))
                : wrongType(QStringLiteral("speaker")));
    if (!text.isString())
        return tl::make_unexpected(text.isUndefined() || text.isNull()
                ? missing(QStringLiteral("text"))
                : wrongType(QStringLiteral("text")));
    Meeting::Segment segment { speaker.toString(), text.toString(), std::nullopt };
    if (start.isDouble())
        segment.start = start.toDouble();
    else if (!start.isUndefined() && !start.isNull())
        return tl::make_unexpected(wrongType(QStringLiteral("start")));
    return segment;
}

Result<QJsonObject> encode(const Meeting& m)
{
    if (!std::isfinite(m.duration)) {
        qCCritical(Log::history).noquote()
            << QStringLiteral("meeting record %1 not written: its duration is not finite")
                   .arg(m.id.toString(QUuid::WithoutBraces).toUpper());
        return tl::make_unexpected(
            Error { QStringLiteral("duration"), QStringLiteral("not a finite number") });
    }
    QJsonObject o;
    o.insert(QStringLiteral("id"), m.id.toString(QUuid::WithoutBraces).toUpper());
    o.insert(QStringLiteral("title"), m.title);
    o.insert(QStringLiteral("startedAt"), dateText(m.startedAt));
    o.insert(QStringLiteral("duration"), m.duration);
    o.insert(QStringLiteral("status"), encodeStatus(m.status));
    o.insert(QStringLiteral("summary"), m.summary);
    o.insert(QStringLiteral("actionItems"), QJsonArray::fromStringList(m.actionItems));
    putStrings(o, QStringLiteral("keyPoints"), m.keyPoints);
    putStrings(o, QStringLiteral("decisions"), m.decisions);
    putStrings(o, QStringLiteral("openQuestions"), m.openQuestions);
    if (m.topics) {
        QJsonArray topics;
        for (const Meeting::Topic& topic : *m.topics) {
            QJsonObject t { { QStringLiteral("title"), topic.title },
                { QStringLiteral("points"), QJsonArray::fromStringList(topic.points) } };
            putNumber(t, QStringLiteral("start"), topic.start);
            topics.append(t);
        }
        o.insert(QStringLiteral("topics"), topics);
    }
    QJsonArray transcript;
    for (const Meeting::Segment& segment : m.transcript)
        transcript.append(encodeSegment(segment));
    o.insert(QStringLiteral("transcript"), transcript);
    o.insert(QStringLiteral("includesSystemAudio"), m.includesSystemAudio);
    putNumber(o, QStringLiteral("systemOffset"), m.systemOffset);
    putBool(o, QStringLiteral("systemAudioHeard"), m.systemAudioHeard);
    if (m.pieceCount)
        o.insert(QStringLiteral("pieceCount"), *m.pieceCount);
    putBool(o, QStringLiteral("notesOutdated"), m.notesOutdated);
    putText(o, QStringLiteral("notesLanguage"), m.notesLanguage);
    putText(o, QStringLiteral("calendarTitle"), m.calendarTitle);
    putBool(o, QStringLiteral("titleIsUser"), m.titleIsUser);
    putStrings(o, QStringLiteral("attendees"), m.attendees);
    putStrings(o, QStringLiteral("attendeeEmails"), m.attendeeEmails);
    putText(o, QStringLiteral("kindRaw"), m.kindRaw);
    putText(o, QStringLiteral("sourceName"), m.sourceName);
    putText(o, QStringLiteral("sourcePath"), m.sourcePath);
    putBool(o, QStringLiteral("hasVideo"), m.hasVideo);
    putText(o, QStringLiteral("spokenLanguage"), m.spokenLanguage);
    if (m.translations) {
        QJsonArray translations;
        for (const Meeting::SavedTranslation& t : *m.translations)
            translations.append(QJsonObject {
                { QStringLiteral("language"), t.language }, { QStringLiteral("text"), t.text } });
        o.insert(QStringLiteral("translations"), translations);
    }
    putText(o, QStringLiteral("gist"), m.gist);
    putText(o, QStringLiteral("gistLanguage"), m.gistLanguage);
    if (m.replies) {
        QJsonArray replies;
        for (const Meeting::SavedReply& r : *m.replies)
            replies.append(QJsonObject { { QStringLiteral("text"), r.text },
                { QStringLiteral("language"), r.language },
                { QStringLiteral("instruction"), r.instruction },
                { QStringLiteral("date"), dateText(r.date) } });
        o.insert(QStringLiteral("replies"), replies);
    }
    putBool(o, QStringLiteral("audioRemoved"), m.audioRemoved);
    putBool(o, QStringLiteral("isDemo"), m.isDemo);
    putText(o, QStringLiteral("folder"), m.folder);
    putStrings(o, QStringLiteral("namesFound"), m.namesFound);
    if (m.nameGuesses) {
        QJsonObject guesses;
        for (auto it = m.nameGuesses->cbegin(); it != m.nameGuesses->cend(); ++it)
            guesses.insert(it.key(), it.value());
        o.insert(QStringLiteral("nameGuesses"), guesses);
    }
    return o;
}

Result<Meeting> decode(const QJsonObject& o)
{
    Meeting m;
    std::optional<Error> failure;
    auto take = [&failure](auto result, auto& field) {
        if (failure)
            return;
        if (result)
            field = std::move(*result);
        else
            failure = result.error();
    };
    auto idText = string(o, QStringLiteral("id"));
    if (!idText)
        return tl::make_unexpected(idText.error());
    // Only the 36-character form: QUuid also takes braces.
    m.id = idText->size() == 36 ? QUuid::fromString(*idText) : QUuid();
    if (m.id.isNull() && *idText != u"00000000-0000-0000-0000-000000000000")
        return tl::make_unexpected(Error { QStringLiteral("id"), QStringLiteral("not a UUID") });

    const auto text = [&o](const char* key) { return string(o, QString::fromLatin1(key)); };
    const auto texts = [&o](const char* key) {
        return optional<QStringList>(o, QString::fromLatin1(key), strings);
    };
    const auto optText
        = [&o](const char* key) { return optional<QString>(o, QString::fromLatin1(key), string); };
    const auto optBool
        = [&o](const char* key) { return optional<bool>(o, QString::fromLatin1(key), boolean); };

    take(text("title"), m.title);
    take(date(o, QStringLiteral("startedAt")), m.startedAt);
    take(number(o, QStringLiteral("duration")), m.duration);
    take(decodeStatus(o), m.status);
    take(text("summary"), m.summary);
    take(strings(o, QStringLiteral("actionItems")), m.actionItems);
    take(texts("keyPoints"), m.keyPoints);
    take(texts("decisions"), m.decisions);
    take(texts("openQuestions"), m.openQuestions);
    if (!absent(o, QStringLiteral("topics")))
        take(list<Meeting::Topic>(o, QStringLiteral("topics"), decodeTopic).map([](auto v) {
            return std::optional(std::move(v));
        }),
            m.topics);
    take(list<Meeting::Segment>(o, QStringLiteral("transcript"), decodeSegment), m.transcript);
    take(boolean(o, QStringLiteral("includesSystemAudio")), m.includesSystemAudio);
    take(optional<double>(o, QStringLiteral("systemOffset"), number), m.systemOffset);
    take(optBool("systemAudioHeard"), m.systemAudioHeard);
    take(optional<qint64>(o, QStringLiteral("pieceCount"), integer), m.pieceCount);
    take(optBool("notesOutdated"), m.notesOutdated);
    take(optText("notesLanguage"), m.notesLanguage);
    take(optText("calendarTitle"), m.calendarTitle);
    take(optBool("titleIsUser"), m.titleIsUser);
    take(texts("attendees"), m.attendees);
    take(texts("attendeeEmails"), m.attendeeEmails);
    take(optText("kindRaw"), m.kindRaw);
    take(optText("sourceName"), m.sourceName);
    take(optText("sourcePath"), m.sourcePath);
    take(optBool("hasVideo"), m.hasVideo);
    take(optText("spokenLanguage"), m.spokenLanguage);
    if (!absent(o, QStringLiteral("translations")))
        take(list<Meeting::SavedTranslation>(o, QStringLiteral("translations"), decodeTranslation)
                 .map([](auto v) { return std::optional(std::move(v)); }),
            m.translations);
    take(optText("gist"), m.gist);
    take(optText("gistLanguage"), m.gistLanguage);
    if (!absent(o, QStringLiteral("replies")))
        take(list<Meeting::SavedReply>(o, QStringLiteral("replies"), decodeReply).map([](auto v) {
            return std::optional(std::move(v));
        }),
            m.replies);
    take(optBool("audioRemoved"), m.audioRemoved);
    take(optBool("isDemo"), m.isDemo);
    take(optText("folder"), m.folder);
    take(texts("namesFound"), m.namesFound);
    if (!failure && !absent(o, QStringLiteral("nameGuesses"))) {
        const QJsonValue guesses = o.value(QStringLiteral("nameGuesses"));
        if (!guesses.isObject()) {
            failure = wrongType(QStringLiteral("nameGuesses"));
        } else {
            QMap<QString, QString> map;
            const QJsonObject object = guesses.toObject();
            for (auto it = object.begin(); it != object.end(); ++it) {
                if (!it.value().isString()) {
                    failure = wrongType(QStringLiteral("nameGuesses"));
                    break;
                }
                map.insert(it.key(), it.value().toString());
            }
            m.nameGuesses = std::move(map);
        }
    }
    if (failure)
        return tl::make_unexpected(*failure);
    return m;
}

Result<QByteArray> toBytes(const Meeting& meeting)
{
    // QJsonObject keeps its keys sorted, so the indented form is sorted at every level.
    auto object = encode(meeting);
    if (!object)
        return tl::make_unexpected(object.error());
    return QJsonDocument(*object).toJson(QJsonDocument::Indented);
}

Result<Meeting> fromBytes(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return tl::make_unexpected(Error { {}, error.errorString() });
    if (!document.isObject())
        return tl::make_unexpected(Error { {}, QStringLiteral("not an object") });
    return decode(document.object());
}

} // namespace MeetingJson
QString Meeting::Status::name() const
{
    switch (value) {
    case Case::recording:
        return QStringLiteral("recording");
    case Case::processing:
        return QStringLiteral("processing");
    case Case::ready:
        return QStringLiteral("ready");
    case Case::failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("ready");
}

} // namespace lumavert
