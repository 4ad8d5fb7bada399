#pragma once

#include "base/CancelToken.h"
#include "base/SecretBytes.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingNotes.h"
#include "core/meetings/MyNotes.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class Clock;
class HttpsConnection;

// The meeting features' client of the Gemini REST API on the user's own key: a piece's
// transcript, the notes of a meeting, plain answers, and notes straight from a recording through
// the resumable file upload. Tries its models in order, waits once after a short rate limit, and
// turns every unsuccessful answer into one `Failure`.
//
// Lives on the thread that made it; several requests may be in flight at once. The key travels
// only in the "x-goog-api-key" header, and only to an https endpoint or to http on this
// computer; no request or answer body and no key reaches a log.
class MeetingNotesClient : public QObject
{
    Q_OBJECT

public:
    struct Failure
    {
        enum class Case {
            server,
            noKey,
            rejectedKey,
            offline,
            quota,
            spendCap,
            busy,
            unreadableAnswer
        };
        Case kind = Case::unreadableAnswer;
        // What happened, for `server`.
        QString text;
        bool operator==(const Failure&) const = default;

        static Failure server(QString text) { return { Case::server, std::move(text) }; }
        static Failure of(Case kind) { return { kind, {} }; }
        // Another model cannot help.
        bool isFinal() const;
        // The sentence the user sees.
        QString message() const;
        // What the live transcript says when this failure pauses it; none when it goes on.
        std::optional<QString> livePause() const;
    };

    // A failure of the service, or another error passed through unchanged (a file that cannot
    // be read).
    struct Error
    {
        std::optional<Failure> failure;
        QString description;
        bool operator==(const Error&) const = default;

        Error(Failure failure)
            : failure(std::move(failure))
        {
        }
        static Error other(QString description)
        {
            Error error(Failure {});
            error.failure.reset();
            error.description = std::move(description);
            return error;
        }
    };

    template<typename T> using Result = tl::expected<T, Error>;

    // One file held by the file service.
    struct RemoteFile
    {
        QString name;
        QString uri;
        QString mimeType;
        QString state;
        bool operator==(const RemoteFile&) const = default;

        // None unless the answer (or its "file" object) names a usable file: "name" of the form
        // "files/<id>" and a "uri".
        static std::optional<RemoteFile> read(const QByteArray& answer);
        static bool isFileName(const QString& name);
    };

    // An answer with a success status.
    struct Answer
    {
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray header(const QByteArray& name) const;
    };

    static const QStringList& quickModels();
    static const QStringList& pieceModels();
    static const QStringList& notesModels();

    // Chunks of the upload are this size, rounded up to the service's granularity.
    static constexpr qint64 uploadChunkBytes = 8 * 1024 * 1024;
    static constexpr int uploadResumes = 3;
    // No answer of the service is larger; a larger one is cut off as a failure.
    static constexpr qint64 maxAnswerBytes = 32 * 1024 * 1024;
    static constexpr double longestRateLimitWait = 8;

    using KeyProvider = std::function<std::optional<SecretBytes>()>;
    // One read of the key, shared by the requests of one piece of work and wiped after it.
    using Key = std::shared_ptr<const SecretBytes>;

    MeetingNotesClient(QUrl endpoint, KeyProvider apiKey, Clock& clock, QObject* parent = nullptr);
    ~MeetingNotesClient() override;

    const QUrl& endpoint() const { return m_endpoint; }

    // Cancelling a call's token ends its request as `offline`.
    virtual QCoro::Task<Result<std::vector<Meeting::Segment>>> transcribePiece(
        QString audioPath, QString prompt, CancelToken cancel = {});
    virtual QCoro::Task<Result<QString>> generateText(QString prompt,
        std::optional<QJsonObject> schema, double timeout, QStringList models, QString thinking,
        CancelToken cancel = {});
    virtual QCoro::Task<Result<MeetingNotes::Result>> notes(
        std::vector<Meeting::Segment> transcript, MyNotes myNotes, std::optional<QString> language,
        QStringList vocabulary, QStringList people, int minutes, CancelToken cancel = {});
    virtual QCoro::Task<Result<QString>> notesPart(MeetingNotes::Part part,
        std::vector<Meeting::Segment> transcript, MyNotes myNotes, std::optional<QString> language,
        QStringList vocabulary, QStringList people, int minutes, CancelToken cancel = {});
    virtual QCoro::Task<Result<MeetingNotes::Result>> reviewNotes(MeetingNotes::Result result,
        std::vector<Meeting::Segment> transcript, std::optional<QString> language,
        CancelToken cancel = {});

    // Notes and a transcript of a whole recording: uploaded, waited for, asked about, deleted.
    virtual QCoro::Task<Result<MeetingNotes::Result>> notesFromAudio(QString audioPath,
        bool withYou, QStringList vocabulary, MyNotes myNotes, CancelToken cancel = {});
    virtual QCoro::Task<Result<RemoteFile>> uploadFile(
        QString audioPath, Key key, CancelToken cancel = {});
    virtual QCoro::Task<Result<RemoteFile>> waitUntilActive(
        RemoteFile file, Key key, CancelToken cancel = {});
    virtual QCoro::Task<Result<QString>> generateContentWithFile(QString model, QString fileUri,
        QString mimeType, QString prompt, Key key, CancelToken cancel = {});
    // Never fails; its outcome is not looked at.
    virtual QCoro::Task<void> deleteFile(QString name, Key key);

    virtual QCoro::Task<Result<QString>> generateContent(QString model, QJsonArray parts,
        std::optional<QJsonObject> schema, Key key, double timeout, QString thinking,
        CancelToken cancel = {});
    // One request with the failure mapping of every request here, and one wait and retry after
    // a rate limit with a short suggested delay.
    struct Request
    {
        QUrl url;
        QByteArray method;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        double timeout = 60;
        // Sent as the key's header, from wiped pages.
        Key key {};
    };
    virtual QCoro::Task<Result<Answer>> send(
        Request request, bool isRetry, CancelToken cancel = {});

    // The endpoint with `path` (already percent-encoded) appended.
    QUrl url(const QString& path) const;

signals:
    // A chunk of an upload was sent: bytes the service holds so far, of the file's size.
    void uploadProgress(qint64 sent, qint64 total);

private:
    enum class Reading { raw, piece };
    QCoro::Task<Result<QString>> fallback(QStringList models, QJsonArray parts,
        std::optional<QJsonObject> schema, Key key, double timeout, QString thinking,
        Reading reading, CancelToken cancel);
    // The notes models' answer to `prompt` under `schema`: the raw text.
    QCoro::Task<Result<QString>> notesText(QString prompt, QJsonObject schema, CancelToken cancel);
    // The notes models' notes for `prompt`, read.
    QCoro::Task<Result<MeetingNotes::Result>> notesResult(QString prompt, CancelToken cancel);
    // One generateContent request of `body` to `model`, its answer's text.
    QCoro::Task<Result<QString>> generate(
        QString model, QJsonObject body, Key key, double timeout, CancelToken cancel);
    Key key() const;
    bool endpointIsSafe() const;
    bool uploadUrlIsSafe(const QUrl& url) const;

    QUrl m_endpoint;
    KeyProvider m_apiKey;
    Clock& m_clock;
    // Its own HTTP client: Qt's keeps copies of the key header it never wipes.
    std::unique_ptr<HttpsConnection> m_https;
};

} // namespace lumavert
