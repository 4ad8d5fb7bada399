#include "core/meetings/MeetingAskThread.h"
#include "base/SaveFile.h"

#include "core/foundation/FileLayout.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MeetingStore.h"
#include "core/meetings/MyNotes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace lumavert {

tl::expected<IcuRegex, QString> makeRegex(const QString& pattern, int options)
{
    IcuRegex regex(pattern, options);
    if (!regex.isValid())
        return tl::make_unexpected(regex.errorString());
    return regex;
}

std::vector<MeetingAskThread::Exchange> MeetingAskThread::recent(int count) const
{
    const std::size_t n = std::min(exchanges.size(), std::size_t(std::max(0, count)));
    return { exchanges.end() - std::ptrdiff_t(n), exchanges.end() };
}

MeetingAskThread MeetingAskThread::load(const QUuid& id, const MeetingStore& store)
{
    const QString path = store.fileURL(id, QStringLiteral("asks.json"));
    QFile file;
    if (!MeetingStore::openRegularFile(file, path))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonValue exchanges = document.object().value(QStringLiteral("exchanges"));
    if (!exchanges.isArray())
        return {};
    MeetingAskThread thread;
    for (const QJsonValue& value : exchanges.toArray()) {
        const QJsonObject o = value.toObject();
        const QJsonValue idText = o.value(QStringLiteral("id"));
        const QJsonValue question = o.value(QStringLiteral("question"));
        const QJsonValue answer = o.value(QStringLiteral("answer"));
        const QJsonValue at = o.value(QStringLiteral("at"));
        if (!idText.isString() || idText.toString().size() != 36 || !question.isString()
            || !answer.isString() || !at.isString())
            return {};
        const QUuid exchangeId = QUuid::fromString(idText.toString());
        const std::optional<QDateTime> when = MeetingJson::parseDate(at.toString());
        if ((exchangeId.isNull() && idText.toString() != u"00000000-0000-0000-0000-000000000000")
            || !when)
            return {};
        thread.exchanges.push_back({ exchangeId, question.toString(), answer.toString(), *when });
    }
    return thread;
}

void MeetingAskThread::save(const QUuid& id, const MeetingStore& store) const
{
    const QString path = store.fileURL(id, QStringLiteral("asks.json"));
    if (exchanges.empty()) {
        QFile::remove(path);
        return;
    }
    (void)FileLayout::createPrivateFolder(store.folderURL(id));
    QJsonArray array;
    for (const Exchange& e : exchanges)
        array.append(
            QJsonObject { { QStringLiteral("id"), e.id.toString(QUuid::WithoutBraces).toUpper() },
                { QStringLiteral("question"), e.question }, { QStringLiteral("answer"), e.answer },
                { QStringLiteral("at"), MeetingJson::dateText(e.at) } });
    const QByteArray bytes = QJsonDocument(
        QJsonObject { { QStringLiteral("exchanges"),
            array } }).toJson(QJsonDocument::Compact);
    QSaveFile file(path);
    if (!openToSave(file) || !FileLayout::makePrivate(file))
        return;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return;
    }
    file.commit();
}

namespace MeetingAsk {

std::optional<double> parseTime(const QString& text)
{
    const QStringList pieces = text.split(u':', Qt::SkipEmptyParts);
    std::vector<double> values;
    for (const QString& piece : pieces) {
        bool ok = false;
        const double value = piece.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        values.push_back(value);
    }
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (!(values[i] < 60))
            return std::nullopt;
    }
    if (values.size() == 3)
        return values[0] * 3600 + values[1] * 60 + values[2];
    if (values.size() == 2)
        return values[0] * 60 + values[1];
    return std::nullopt;
}

std::optional<QString> prompt(const QString& question, const Meeting& meeting, const MyNotes& notes,
    const std::vector<MeetingAskThread::Exchange>& earlier)
{
    if (meeting.transcript.empty() && notes.isBlank())
        return std::nullopt;
    QStringList sections { QStringLiteral(
        "Answer the question about this meeting using ONLY the transcript and notes below. Be "
        "brief: a sentence or a few bullet points. If the answer isn't in them, say so plainly. "
        "Answer in the language the question is written in, even when the meeting was in another "
        "language. \"You\" in the transcript is the person asking: address them as \"you\". "
        "After a point taken from the transcript, put the time of its line in square brackets, "
        "exactly as written there, like [12:04]: at most one time per point, and only times that "
        "appear in the transcript.") };
    if (!earlier.empty()) {
        QStringList exchanges;
        for (const MeetingAskThread::Exchange& exchange : earlier)
            exchanges << QStringLiteral("Q: ") + exchange.question + QStringLiteral("\nA: ")
                    + exchange.answer;
        sections << QStringLiteral("Earlier questions in this conversation:\n")
                + exchanges.join(QStringLiteral("\n\n"));
    }
    sections << QStringLiteral("Question: ") + question;
    if (!meeting.summary.isEmpty())
        sections << QStringLiteral("Summary:\n") + meeting.summary;
    if (!notes.isBlank())
        sections << QStringLiteral("The person's own notes:\n") + notes.timedLines().join(u'\n');
    if (!meeting.transcript.empty())
        sections << QStringLiteral("Transcript:\n")
                + MeetingTranscript::textLines(meeting.transcript).join(u'\n');
    return sections.join(QStringLiteral("\n\n"));
}

Cited cited(const QString& answer)
{
    static const auto pattern
        = makeRegex(QString::fromUtf16(u"\\s?\\[(\\d{1,2}:\\d{2}(?::\\d{2})?(?:\\s*[,\u060C;]\\s*"
                                       u"\\d{1,2}:\\d{2}(?::\\d{2})?)*)\\]"));
    if (!pattern)
        return { answer, {} };
    Cited result;
    std::vector<std::pair<int, int>> removals;
    for (const IcuRegex::Match& match : pattern->allMatches(answer)) {
        std::vector<double> times;
        bool all = true;
        const QString list = match.captured(1);
        QString piece;
        QStringList pieces;
        for (QChar c : list) {
            if (c == u',' || c == QChar(0x060C) || c == u';') {
                pieces << piece;
                piece.clear();
            } else {
                piece += c;
            }
        }
        pieces << piece;
        for (const QString& p : pieces) {
            auto time = parseTime(Text::trimSpacesAndTabs(p));
            if (!time) {
                all = false;
                break;
            }
            times.push_back(*time);
        }
        if (!all)
            continue;
        removals.emplace_back(match.start(), match.end());
        for (double t : times) {
            if (std::find(result.times.begin(), result.times.end(), t) == result.times.end())
                result.times.push_back(t);
        }
    }
    QString text = answer;
    for (auto it = removals.rbegin(); it != removals.rend(); ++it)
        text.remove(it->first, it->second - it->first);
    result.text = text.trimmed();
    return result;
}

} // namespace MeetingAsk
} // namespace lumavert
