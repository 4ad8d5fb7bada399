#pragma once

#include "core/meetings/MeetingNotes.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/FakeGeminiServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <optional>

namespace lumavert::test {

// The model as the meeting road asks it, for a fake server's responder: pieces of audio to
// transcribe (each heard as a line of its own, numbered in the order they arrive), then the two
// halves of the notes side by side, then the review of the draft, all on one path in any order.
class FakeMeetingModel
{
public:
    static inline const QString title = QStringLiteral("Launch date");
    static inline const QString summary = QStringLiteral("The team agreed to ship on Friday.");
    static inline const QString reviewed
        = QStringLiteral("The team agreed to ship the launch on Friday morning.");
    static inline const QString actionItem = QStringLiteral("Ann: book the release room");
    static inline const QString topic = QStringLiteral("Dates");

    // What the model hears in the `n`-th piece sent, from 1.
    static QString heard(int n) { return QStringLiteral("Point %1 of the launch plan.").arg(n); }

    std::optional<FakeGeminiServer::Answer> answer(const FakeGeminiServer::Request& request)
    {
        if (!request.path.endsWith(":generateContent"))
            return std::nullopt;
        QJsonObject reply;
        const QString prompt = promptOf(request);
        if (!inlineAudio(request).isEmpty()) {
            ++m_pieces;
            reply = { { QStringLiteral("segments"),
                QJsonArray { QJsonObject { { QStringLiteral("speaker"), QStringLiteral("Ann") },
                    { QStringLiteral("text"), heard(m_pieces) },
                    { QStringLiteral("start"), QStringLiteral("00:01") } } } } };
        } else if (prompt.contains(QStringLiteral("Draft notes:"))) {
            // The review hands back the whole draft, the discussion included.
            reply = notes(reviewed);
            reply.insert(QStringLiteral("topics"), topics());
        } else if (prompt.contains(*MeetingNotes::instruction(MeetingNotes::Part::topics))) {
            reply = { { QStringLiteral("topics"), topics() } };
        } else {
            reply = notes(summary);
        }
        return FakeGeminiServer::Answer::json(200,
            generateAnswer(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact))));
    }

    int pieces() const { return m_pieces; }

    static QString promptOf(const FakeGeminiServer::Request& request)
    {
        QString text;
        for (const QJsonValue content : request.json().value(QStringLiteral("contents")).toArray())
            for (const QJsonValue part : content[QStringLiteral("parts")].toArray())
                text += part[QStringLiteral("text")].toString();
        return text;
    }

    // The audio a piece request carries inline; empty for any other request.
    static QByteArray inlineAudio(const FakeGeminiServer::Request& request)
    {
        for (const QJsonValue content : request.json().value(QStringLiteral("contents")).toArray())
            for (const QJsonValue part : content[QStringLiteral("parts")].toArray()) {
                const QJsonObject data = part[QStringLiteral("inline_data")].toObject();
                if (!data.isEmpty())
                    return QByteArray::fromBase64(
                        data[QStringLiteral("data")].toString().toLatin1());
            }
        return {};
    }

    // The codec ffprobe finds in encoded audio's first stream; empty when it finds none.
    static QString codecOf(const QByteArray& encoded, const QString& scratchFolder)
    {
        const QString path = scratchFolder + QStringLiteral("/probed-piece");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(encoded) != encoded.size())
            return {};
        file.close();
        QProcess ffprobe;
        ffprobe.start(QStringLiteral("ffprobe"),
            { "-v", "error", "-select_streams", "a:0", "-show_entries", "stream=codec_name", "-of",
                "default=noprint_wrappers=1:nokey=1", path });
        if (!ffprobe.waitForFinished(30000) || ffprobe.exitCode() != 0)
            return {};
        return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
    }

    // Samples of 16 kHz mono that ffmpeg decodes from encoded audio; -1 when it cannot.
    static qint64 decodedSamples(const QByteArray& encoded, const QString& scratchFolder)
    {
        const QString path = scratchFolder + QStringLiteral("/decoded-piece");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(encoded) != encoded.size())
            return -1;
        file.close();
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
            { "-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-ar", "16000", "-" });
        if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0)
            return -1;
        return ffmpeg.readAllStandardOutput().size() / 2;
    }

private:
    static QJsonArray topics()
    {
        return { QJsonObject { { QStringLiteral("title"), topic },
            { QStringLiteral("start"), QStringLiteral("00:01") },
            { QStringLiteral("points"), QJsonArray { QStringLiteral("Friday morning") } } } };
    }
    static QJsonObject notes(const QString& summary)
    {
        return { { QStringLiteral("title"), title }, { QStringLiteral("summary"), summary },
            { QStringLiteral("actionItems"), QJsonArray { actionItem } },
            { QStringLiteral("keyPoints"),
                QJsonArray { QStringLiteral("The launch is on Friday") } },
            { QStringLiteral("decisions"), QJsonArray {} },
            { QStringLiteral("openQuestions"), QJsonArray {} } };
    }

    int m_pieces = 0;
};

} // namespace lumavert::test
