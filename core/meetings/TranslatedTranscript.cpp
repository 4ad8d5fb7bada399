#include "core/meetings/TranslatedTranscript.h"

#include "base/SaveFile.h"
#include "base/Text.h"
#include "core/foundation/FileLayout.h"
#include "core/meetings/MeetingStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

#include <cmath>

namespace lumavert {
namespace {

bool isSentenceEnd(QChar c)
{
    return c == u'.' || c == u'?' || c == u'!' || c == QChar(0x061F) || c == QChar(0x3002);
}

// Files bigger than this are not read: a call's translation is far smaller.
constexpr qint64 maxFileBytes = 16 * 1024 * 1024;

} // namespace

std::optional<qsizetype> TranslatedTranscript::sentenceBreak(const QString& text)
{
    // The start of the last letter: a sentence end before it has a letter after it.
    qsizetype lastLetter = -1;
    for (qsizetype i = text.size(); i > 0;) {
        char32_t c = text.at(i - 1).unicode();
        qsizetype start = i - 1;
        if (text.at(i - 1).isLowSurrogate() && i >= 2 && text.at(i - 2).isHighSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i - 2), text.at(i - 1));
            start = i - 2;
        }
        if (QChar::isLetter(c)) {
            lastLetter = start;
            break;
        }
        i = start;
    }
    for (qsizetype i = 0; i < lastLetter; ++i) {
        if (isSentenceEnd(text.at(i)))
            return i + 1;
    }
    return std::nullopt;
}

bool TranslatedTranscript::startsNewRow(const QString& speaker, double at) const
{
    if (rows.empty() || at - lastAt > rowGap)
        return true;
    const Row& last = rows.back();
    if (speaker != others() && last.speaker != others() && speaker != last.speaker)
        return true;
    const QString translated = Text::trimSpacesAndTabs(last.translated);
    // Characters never outnumber UTF-16 units, so a short text needs no count.
    return translated.size() > rowLength && isSentenceEnd(translated.back())
        && Text::graphemeCount(translated) > rowLength;
}

void TranslatedTranscript::appendHeard(
    const QString& text, const std::optional<QString>& language, const QString& speaker, double at)
{
    if (startsNewRow(speaker, at))
        rows.push_back({ qint64(rows.size()), speaker, at, {}, {}, std::nullopt });
    Row& row = rows.back();
    if (row.speaker == others() && speaker != others())
        row.speaker = speaker;
    row.original += text;
    if (!row.language && language && !language->isEmpty())
        row.language = language;
    lastAt = at;
}

void TranslatedTranscript::hear(const QString& text, const std::optional<QString>& language,
    const QString& speaker, double at, const std::optional<QString>& previous)
{
    if (text.isEmpty())
        return;
    if (!previous || *previous == speaker || *previous == others() || speaker == others()) {
        appendHeard(text, language, speaker, at);
        return;
    }
    const std::optional<qsizetype> cut = sentenceBreak(text);
    if (!cut) {
        appendHeard(text, language, speaker, at);
        return;
    }
    appendHeard(text.left(*cut), language, *previous, at);
    appendHeard(text.mid(*cut), language, speaker, at);
}

void TranslatedTranscript::addTranslation(const QString& text, double at)
{
    if (text.isEmpty())
        return;
    if (rows.empty()) {
        // `lastAt` stays, so the next heard text opens a row of its own.
        rows.push_back({ 0, others(), at, {}, text, std::nullopt });
        return;
    }
    Row& last = rows.back();
    if (rows.size() == 1) {
        last.translated += text;
        lastAt = at;
        return;
    }
    Row& before = rows[rows.size() - 2];
    const QString finished = before.translated.trimmed();
    if (before.speaker == last.speaker || at - last.start >= 4 || finished.isEmpty()
        || isSentenceEnd(finished.back())) {
        last.translated += text;
    } else if (const std::optional<qsizetype> cut = sentenceBreak(text)) {
        before.translated += text.left(*cut);
        last.translated += text.mid(*cut);
    } else {
        before.translated += text;
    }
    lastAt = at;
}

std::vector<TranslatedTranscript::Row> TranslatedTranscript::nonEmptyRows() const
{
    std::vector<Row> out;
    for (const Row& row : rows)
        if (!row.original.trimmed().isEmpty() || !row.translated.trimmed().isEmpty())
            out.push_back(row);
    return out;
}

QJsonObject TranslatedTranscript::toJson() const
{
    QJsonArray array;
    for (const Row& row : rows) {
        QJsonObject object { { QStringLiteral("id"), row.id },
            { QStringLiteral("speaker"), row.speaker }, { QStringLiteral("start"), row.start },
            { QStringLiteral("original"), row.original },
            { QStringLiteral("translated"), row.translated } };
        if (row.language)
            object.insert(QStringLiteral("language"), *row.language);
        array.append(object);
    }
    return { { QStringLiteral("target"), target }, { QStringLiteral("rows"), array } };
}

Json::Result<TranslatedTranscript> TranslatedTranscript::fromJson(const QJsonObject& object)
{
    auto target = Json::requiredString(object, QStringLiteral("target"));
    if (!target)
        return tl::make_unexpected(target.error());
    auto rows = Json::requiredArray(object, QStringLiteral("rows"));
    if (!rows)
        return tl::make_unexpected(rows.error());
    TranslatedTranscript transcript(*target);
    for (const QJsonValue& value : *rows) {
        if (!value.isObject())
            return tl::make_unexpected(
                Json::Error { QStringLiteral("rows"), QStringLiteral("not an object") });
        const QJsonObject o = value.toObject();
        auto id = Json::requiredInt(o, QStringLiteral("id"));
        auto speaker = Json::requiredString(o, QStringLiteral("speaker"));
        auto start = Json::requiredDouble(o, QStringLiteral("start"));
        auto original = Json::requiredString(o, QStringLiteral("original"));
        auto translated = Json::requiredString(o, QStringLiteral("translated"));
        if (!id)
            return tl::make_unexpected(id.error());
        if (!speaker)
            return tl::make_unexpected(speaker.error());
        if (!start)
            return tl::make_unexpected(start.error());
        if (!original)
            return tl::make_unexpected(original.error());
        if (!translated)
            return tl::make_unexpected(translated.error());
        const QJsonValue language = o.value(QStringLiteral("language"));
        if (!language.isUndefined() && !language.isNull() && !language.isString())
            return tl::make_unexpected(
                Json::Error { QStringLiteral("language"), QStringLiteral("wrong type") });
        transcript.rows.push_back({ *id, *speaker, *start, *original, *translated,
            language.isString() ? std::optional(language.toString()) : std::nullopt });
    }
    return transcript;
}

std::optional<TranslatedTranscript> TranslatedTranscript::load(
    const QUuid& id, const MeetingStore& store)
{
    QFile file;
    if (!MeetingStore::openRegularFile(file, store.fileURL(id, QStringLiteral("translation.json")))
        || file.size() > maxFileBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    auto transcript = fromJson(document.object());
    if (!transcript)
        return std::nullopt;
    return *transcript;
}

void TranslatedTranscript::save(
    const TranslatedTranscript& transcript, const QUuid& id, const MeetingStore& store)
{
    for (const Row& row : transcript.rows)
        if (!std::isfinite(row.start))
            return;
    (void)FileLayout::createPrivateFolder(store.folderURL(id));
    const QString path = store.fileURL(id, QStringLiteral("translation.json"));
    const QByteArray bytes = QJsonDocument(transcript.toJson()).toJson(QJsonDocument::Compact);
    QSaveFile file(path);
    if (path.isEmpty() || !openToSave(file) || !FileLayout::makePrivate(file)
        || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    (void)file.commit();
}

} // namespace lumavert
