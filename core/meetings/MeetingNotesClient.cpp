#include "core/meetings/MeetingNotesClient.h"

#include "base/HandOver.h"
#include "base/Log.h"
#include "core/cloud/GeminiClient.h"
#include "core/cloud/GeminiLimit.h"
#include "core/foundation/SettingsStore.h"
#include "core/meetings/MeetingStore.h"
#include "core/meetings/PieceRequest.h"
#include "platform/Clock.h"
#include "platform/HttpsConnection.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace lumavert {
namespace {

const QByteArray kKeyHeader = QByteArrayLiteral("x-goog-api-key");
const QByteArray kJson = QByteArrayLiteral("application/json");
const QString kAudioType = QStringLiteral("audio/mp4");
constexpr double kPieceTimeout = 180;
constexpr double kNotesTimeout = 600;
constexpr double kFileTimeout = 60;
constexpr double kFileGenerationTimeout = 900;
constexpr qint64 kReadyWaitMs = 300'000;
constexpr qint64 kPollMs = 2'000;

using Failure = MeetingNotesClient::Failure;
using Case = MeetingNotesClient::Failure::Case;

QJsonObject textPart(const QString& text)
{
    return { { QStringLiteral("text"), text } };
}

bool isLoopbackHttp(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        && SettingsStore::validatedEndpoint(url.toString()).has_value();
}

bool isSafeTarget(const QUrl& url)
{
    return SettingsStore::validatedEndpoint(url.toString(QUrl::FullyEncoded)).has_value();
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The resource path of a file name that `isFileName` accepted.
QString filePath(const QString& name)
{
    const QString id = name.mid(int(qstrlen("files/")));
    return QStringLiteral("v1beta/files/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

std::optional<qint64> decimalHeader(const QByteArray& value)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    const QString text = QString::fromLatin1(value).trimmed();
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

} // namespace

bool MeetingNotesClient::Failure::isFinal() const
{
    return kind != Case::server && kind != Case::unreadableAnswer;
}

QString MeetingNotesClient::Failure::message() const
{
    switch (kind) {
    case Case::server:
        return QStringLiteral("Gemini couldn't process this meeting (") + text
            + QStringLiteral(").");
    case Case::noKey:
        return QStringLiteral("Add your Gemini API key in Settings to get notes.");
    case Case::rejectedKey:
        return QStringLiteral("Your Gemini key was rejected. Check it in Settings.");
    case Case::offline:
        return QStringLiteral(
            "Couldn't reach Gemini. The recording is saved, so you can try again.");
    case Case::quota:
        return QStringLiteral("Your Gemini key reached today's limit. The recording is saved — "
                              "try again tomorrow.");
    case Case::spendCap:
        return QStringLiteral("Your Gemini project reached its monthly spending cap. Raise it at "
                              "https://console.cloud.google.com/billing, then try again — the "
                              "recording is saved.");
    case Case::busy:
        return QStringLiteral(
            "Gemini is busy right now. The recording is saved — try again in a minute.");
    case Case::unreadableAnswer:
        break;
    }
    return QStringLiteral("Gemini's answer couldn't be read. Try again.");
}

std::optional<QString> MeetingNotesClient::Failure::livePause() const
{
    switch (kind) {
    case Case::noKey:
    case Case::rejectedKey:
        return message();
    case Case::quota:
        return QStringLiteral(
            "Paused — your Gemini key reached today's limit. The recording is saved.");
    case Case::spendCap:
        // The short form of the page where the monthly spending cap is raised.
        return QStringLiteral("Paused — your Gemini project reached its monthly spending cap "
                              "(console.cloud.google.com/billing). The recording is saved.");
    case Case::offline:
    case Case::busy:
    case Case::unreadableAnswer:
    case Case::server:
        break;
    }
    return std::nullopt;
}

bool MeetingNotesClient::RemoteFile::isFileName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^files/[A-Za-z0-9._-]{1,128}$"));
    if (!pattern.match(name).hasMatch())
        return false;
    // "files/.." would climb out of the files collection.
    const QString id = name.mid(int(qstrlen("files/")));
    return id != QLatin1String(".") && id != QLatin1String("..");
}

std::optional<MeetingNotesClient::RemoteFile> MeetingNotesClient::RemoteFile::read(
    const QByteArray& answer)
{
    if (answer.size() > maxAnswerBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QJsonObject object = document.object();
    if (object.value(QStringLiteral("file")).isObject())
        object = object.value(QStringLiteral("file")).toObject();
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue uri = object.value(QStringLiteral("uri"));
    if (!name.isString() || !uri.isString() || !isFileName(name.toString()))
        return std::nullopt;
    const QJsonValue mime = object.value(QStringLiteral("mimeType"));
    const QJsonValue state = object.value(QStringLiteral("state"));
    return RemoteFile { name.toString(), uri.toString(),
        mime.isString() ? mime.toString() : kAudioType,
        state.isString() ? state.toString() : QStringLiteral("ACTIVE") };
}

QByteArray MeetingNotesClient::Answer::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

const QStringList& MeetingNotesClient::quickModels()
{
    static const QStringList models { QStringLiteral("gemini-3.5-flash"),
        QStringLiteral("gemini-3.5-flash-lite") };
    return models;
}

const QStringList& MeetingNotesClient::pieceModels()
{
    static const QStringList models { QStringLiteral("gemini-3.8-flash"),
        QStringLiteral("gemini-3.5-flash"), QStringLiteral("gemini-3.5-flash-lite") };
    return models;
}

const QStringList& MeetingNotesClient::notesModels()
{
    static const QStringList models { QStringLiteral("gemini-3.8-flash"),
        QStringLiteral("gemini-3.5-flash"), QStringLiteral("gemini-3.5-flash-lite") };
    return models;
}

MeetingNotesClient::MeetingNotesClient(
    QUrl endpoint, KeyProvider apiKey, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_endpoint(std::move(endpoint))
    , m_apiKey(std::move(apiKey))
    , m_clock(clock)
    , m_https(std::make_unique<HttpsConnection>())
{
}

MeetingNotesClient::~MeetingNotesClient() = default;

QUrl MeetingNotesClient::url(const QString& path) const
{
    return GeminiClient::requestUrl(m_endpoint, path);
}

MeetingNotesClient::Key MeetingNotesClient::key() const
{
    std::optional<SecretBytes> value = m_apiKey ? m_apiKey() : std::nullopt;
    if (!value || value->isEmpty())
        return nullptr;
    return std::make_shared<const SecretBytes>(std::move(*value));
}

bool MeetingNotesClient::uploadUrlIsSafe(const QUrl& target) const
{
    if (!target.isValid() || target.host().isEmpty())
        return false;
    if (target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    // Plain http only back to the test server on this computer that the endpoint names.
    return isLoopbackHttp(m_endpoint) && target.scheme() == m_endpoint.scheme()
        && target.host() == m_endpoint.host() && target.port(80) == m_endpoint.port(80);
}

QCoro::Task<MeetingNotesClient::Result<MeetingNotesClient::Answer>> MeetingNotesClient::send(
    Request request, bool isRetry, CancelToken cancel)
{
    // The key and the audio go only over TLS, or to this computer.
    if (cancel.isCancelled() || !isSafeTarget(request.url))
        co_return tl::make_unexpected(Error(Failure::of(Case::offline)));
    HttpsRequest outgoing;
    outgoing.method = request.method;
    outgoing.url = request.url;
    outgoing.idleSeconds = std::max(request.timeout, 1.0);
    outgoing.body = request.body;
    outgoing.maxBody = maxAnswerBytes;
    for (const auto& [name, value] : request.headers)
        outgoing.headers.append({ name, value });
    if (request.key) {
        outgoing.secretHeader = kKeyHeader;
        outgoing.secret = request.key->copy();
    }
    const std::shared_ptr<HttpsExchange> running = m_https->send(std::move(outgoing));
    const int cancelId = cancel.onCancel([running] { running->abort(); });
    QPointer<MeetingNotesClient> self(this);
    const HttpsAnswer reply = co_await running->answer();
    cancel.removeCallback(cancelId);
    if (reply.tooLarge)
        co_return tl::make_unexpected(Error(Failure::server(QStringLiteral("answer too large"))));
    if (!self || cancel.isCancelled() || !reply.status)
        co_return tl::make_unexpected(Error(Failure::of(Case::offline)));
    const int status = *reply.status;
    const QByteArray body = reply.body;
    if (status >= 200 && status <= 299) {
        Answer answer { body, {} };
        for (const auto& [name, value] : reply.headers)
            answer.headers.append({ name, value });
        co_return answer;
    }
    if (status == 400) {
        const auto message = GeminiClient::errorMessage(body);
        if (message && message->toLower().contains(QLatin1String("api key")))
            co_return tl::make_unexpected(Error(Failure::of(Case::rejectedKey)));
    }
    if (status == 401 || status == 403)
        co_return tl::make_unexpected(Error(Failure::of(Case::rejectedKey)));
    if (status == 429) {
        const QByteArray retryAfter = reply.header("Retry-After");
        GeminiLimit::post(body, retryAfter);
        const auto delay = isRetry ? std::nullopt : GeminiClient::retryDelay(body, retryAfter);
        if (delay && *delay <= longestRateLimitWait) {
            // A delay below zero is no reason to wait.
            const auto wait = std::chrono::milliseconds(std::llround(std::max(*delay, 0.0) * 1000));
            qCInfo(Log::transcription(), "meeting: rate limited, retrying once in %lld ms",
                static_cast<long long>(wait.count()));
            if (wait.count() > 0)
                co_await m_clock.sleep(wait, cancel);
            if (!self)
                co_return tl::make_unexpected(Error(Failure::of(Case::offline)));
            co_return co_await send(std::move(request), true, cancel);
        }
        if (GeminiClient::isSpendCap(body))
            co_return tl::make_unexpected(Error(Failure::of(Case::spendCap)));
        if (GeminiClient::isPerDayQuota(body))
            co_return tl::make_unexpected(Error(Failure::of(Case::quota)));
        co_return tl::make_unexpected(Error(Failure::of(Case::busy)));
    }
    co_return tl::make_unexpected(
        Error(Failure::server(QStringLiteral("HTTP ") + QString::number(status))));
}

QCoro::Task<MeetingNotesClient::Result<QString>> MeetingNotesClient::generate(
    QString model, QJsonObject body, Key key, double timeout, CancelToken cancel)
{
    Request request { url(QStringLiteral("v1beta/models/")
                          + QString::fromLatin1(QUrl::toPercentEncoding(model))
                          + QStringLiteral(":generateContent")),
        QByteArrayLiteral("POST"), { { QByteArrayLiteral("Content-Type"), kJson } }, compact(body),
        timeout, std::move(key) };
    auto answer = co_await send(std::move(request), false, cancel);
    if (!answer)
        co_return tl::make_unexpected(answer.error());
    auto text = GeminiClient::parseText(answer->body);
    if (!text)
        co_return tl::make_unexpected(Error(Failure::of(Case::unreadableAnswer)));
    co_return *text;
}

QCoro::Task<MeetingNotesClient::Result<QString>> MeetingNotesClient::generateContent(QString model,
    QJsonArray parts, std::optional<QJsonObject> schema, Key key, double timeout, QString thinking,
    CancelToken cancel)
{
    QJsonObject config { { QStringLiteral("temperature"), 0 },
        { QStringLiteral("thinkingConfig"),
            QJsonObject { { QStringLiteral("thinkingLevel"), thinking } } } };
    if (schema) {
        config.insert(QStringLiteral("responseMimeType"), QString::fromLatin1(kJson));
        config.insert(QStringLiteral("responseSchema"), *schema);
    }
    const QJsonObject body {
        { QStringLiteral("contents"),
            QJsonArray { QJsonObject { { QStringLiteral("parts"), parts } } } },
        { QStringLiteral("generationConfig"), config },
    };
    auto generating = generate(std::move(model), body, std::move(key), timeout, cancel);
    co_return co_await generating;
}

QCoro::Task<MeetingNotesClient::Result<QString>> MeetingNotesClient::fallback(QStringList models,
    QJsonArray parts, std::optional<QJsonObject> schema, Key key, double timeout, QString thinking,
    Reading reading, CancelToken cancel)
{
    Error last(Failure::of(Case::unreadableAnswer));
    for (const QString& model : models) {
        auto text = co_await generateContent(model, parts, schema, key, timeout, thinking, cancel);
        if (text) {
            if (reading == Reading::raw || PieceRequest::parseAnswer(*text))
                co_return *text;
            last = Error(Failure::of(Case::unreadableAnswer));
            continue;
        }
        const Error& error = text.error();
        if (!error.failure || error.failure->isFinal())
            co_return tl::make_unexpected(error);
        last = error;
    }
    co_return tl::make_unexpected(last);
}

QCoro::Task<MeetingNotesClient::Result<std::vector<Meeting::Segment>>>
MeetingNotesClient::transcribePiece(QString audioPath, QString prompt, CancelToken cancel)
{
    const auto apiKey = key();
    if (!apiKey)
        co_return tl::make_unexpected(Error(Failure::of(Case::noKey)));
    QFile file;
    if (!MeetingStore::openRegularFile(file, audioPath))
        co_return tl::make_unexpected(
            Error::other(QStringLiteral("the piece audio can't be read")));
    const QByteArray audio = file.readAll();
    file.close();
    const QJsonArray parts {
        QJsonObject { { QStringLiteral("inline_data"),
            QJsonObject { { QStringLiteral("mime_type"), kAudioType },
                { QStringLiteral("data"), QString::fromLatin1(audio.toBase64()) } } } },
        textPart(prompt),
    };
    const QJsonObject schema = PieceRequest::schema();
    auto text = co_await fallback(pieceModels(), parts, schema, apiKey, kPieceTimeout,
        QStringLiteral("medium"), Reading::piece, cancel);
    if (!text)
        co_return tl::make_unexpected(text.error());
    co_return *PieceRequest::parseAnswer(*text);
}

QCoro::Task<MeetingNotesClient::Result<QString>> MeetingNotesClient::generateText(QString prompt,
    std::optional<QJsonObject> schema, double timeout, QStringList models, QString thinking,
    CancelToken cancel)
{
    const auto apiKey = key();
    if (!apiKey)
        co_return tl::make_unexpected(Error(Failure::of(Case::noKey)));
    const QJsonArray parts { textPart(prompt) };
    co_return co_await fallback(std::move(models), parts, std::move(schema), apiKey, timeout,
        std::move(thinking), Reading::raw, cancel);
}

QCoro::Task<MeetingNotesClient::Result<MeetingNotes::Result>> MeetingNotesClient::notes(
    std::vector<Meeting::Segment> transcript, MyNotes myNotes, std::optional<QString> language,
    QStringList vocabulary, QStringList people, int minutes, CancelToken cancel)
{
    const QString prompt
        = MeetingNotes::prompt(transcript, myNotes, language, vocabulary, people, minutes);
    auto asking = notesResult(prompt, std::move(cancel));
    co_return co_await asking;
}

QCoro::Task<MeetingNotesClient::Result<QString>> MeetingNotesClient::notesPart(
    MeetingNotes::Part part, std::vector<Meeting::Segment> transcript, MyNotes myNotes,
    std::optional<QString> language, QStringList vocabulary, QStringList people, int minutes,
    CancelToken cancel)
{
    QString prompt
        = MeetingNotes::prompt(transcript, myNotes, language, vocabulary, people, minutes);
    if (const auto extra = MeetingNotes::instruction(part))
        prompt += QStringLiteral("\n\n") + *extra;
    auto asking = notesText(prompt, MeetingNotes::partSchema(part), std::move(cancel));
    co_return co_await asking;
}

QCoro::Task<MeetingNotesClient::Result<MeetingNotes::Result>> MeetingNotesClient::reviewNotes(
    MeetingNotes::Result result, std::vector<Meeting::Segment> transcript,
    std::optional<QString> language, CancelToken cancel)
{
    const QString prompt = MeetingNotes::reviewPrompt(transcript, result.json, language);
    auto asking = notesResult(prompt, std::move(cancel));
    co_return co_await asking;
}

QCoro::Task<MeetingNotesClient::Result<QString>> MeetingNotesClient::notesText(
    QString prompt, QJsonObject schema, CancelToken cancel)
{
    const auto apiKey = key();
    if (!apiKey)
        co_return tl::make_unexpected(Error(Failure::of(Case::noKey)));
    const QJsonArray parts { textPart(prompt) };
    co_return co_await fallback(notesModels(), parts, std::move(schema), apiKey, kNotesTimeout,
        QStringLiteral("high"), Reading::raw, std::move(cancel));
}

QCoro::Task<MeetingNotesClient::Result<MeetingNotes::Result>> MeetingNotesClient::notesResult(
    QString prompt, CancelToken cancel)
{
    auto asking = notesText(std::move(prompt), MeetingNotes::schema(), std::move(cancel));
    auto text = co_await asking;
    if (!text)
        co_return tl::make_unexpected(text.error());
    auto result = MeetingNotes::parse(*text);
    if (!result)
        co_return tl::make_unexpected(Error(Failure::of(Case::unreadableAnswer)));
    co_return *result;
}

QCoro::Task<MeetingNotesClient::Result<MeetingNotesClient::RemoteFile>>
MeetingNotesClient::uploadFile(QString audioPath, Key key, CancelToken cancel)
{
    QFile file;
    if (!MeetingStore::openRegularFile(file, audioPath))
        co_return tl::make_unexpected(Error::other(QStringLiteral("the recording can't be read")));
    const qint64 size = file.size();
    const QJsonObject start { { QStringLiteral("file"),
        QJsonObject { { QStringLiteral("display_name"), QStringLiteral("Lumavert meeting") } } } };
    Request opening { url(QStringLiteral("upload/v1beta/files")), QByteArrayLiteral("POST"),
        {
            { QByteArrayLiteral("X-Goog-Upload-Protocol"), QByteArrayLiteral("resumable") },
            { QByteArrayLiteral("X-Goog-Upload-Command"), QByteArrayLiteral("start") },
            { QByteArrayLiteral("X-Goog-Upload-Header-Content-Length"), QByteArray::number(size) },
            { QByteArrayLiteral("X-Goog-Upload-Header-Content-Type"), kAudioType.toLatin1() },
            { QByteArrayLiteral("Content-Type"), kJson },
        },
        compact(start), kFileTimeout, key };
    auto started = co_await send(std::move(opening), false, cancel);
    if (!started)
        co_return tl::make_unexpected(started.error());
    const QUrl target(QString::fromLatin1(started->header("X-Goog-Upload-URL")), QUrl::StrictMode);
    if (!uploadUrlIsSafe(target))
        co_return tl::make_unexpected(Error(Failure::server(QStringLiteral("no upload URL"))));
    qint64 chunk = uploadChunkBytes;
    if (const auto granularity = decimalHeader(started->header("X-Goog-Upload-Chunk-Granularity"));
        granularity && *granularity > 0)
        chunk = std::max<qint64>(1, (uploadChunkBytes + *granularity - 1) / *granularity)
            * *granularity;

    qint64 offset = 0;
    int resumes = 0;
    for (;;) {
        const qint64 length = std::min(chunk, size - offset);
        const bool last = offset + length >= size;
        if (!file.seek(offset))
            co_return tl::make_unexpected(
                Error::other(QStringLiteral("the recording can't be read")));
        QByteArray bytes = file.read(length);
        if (bytes.size() != length)
            co_return tl::make_unexpected(
                Error::other(QStringLiteral("the recording can't be read")));
        if (bytes.isNull())
            bytes = QByteArray("");
        Request piece { target, QByteArrayLiteral("POST"),
            {
                { QByteArrayLiteral("Content-Length"), QByteArray::number(length) },
                { QByteArrayLiteral("X-Goog-Upload-Offset"), QByteArray::number(offset) },
                { QByteArrayLiteral("X-Goog-Upload-Command"),
                    last ? QByteArrayLiteral("upload, finalize") : QByteArrayLiteral("upload") },
            },
            std::move(bytes), kFileTimeout };
        auto sent = co_await send(std::move(piece), false, cancel);
        if (sent) {
            if (last) {
                emit uploadProgress(size, size);
                if (auto remote = RemoteFile::read(sent->body))
                    co_return *remote;
                co_return tl::make_unexpected(
                    Error(Failure::server(QStringLiteral("upload answer"))));
            }
            offset += length;
            emit uploadProgress(offset, size);
            continue;
        }
        const Error broken = sent.error();
        const bool resumable = broken.failure
            && (broken.failure->kind == Case::offline || broken.failure->kind == Case::server);
        if (!resumable || resumes >= uploadResumes || cancel.isCancelled())
            co_return tl::make_unexpected(broken);
        ++resumes;
        // Ask how much arrived and go on from there.
        Request query { target, QByteArrayLiteral("POST"),
            { { QByteArrayLiteral("Content-Length"), QByteArrayLiteral("0") },
                { QByteArrayLiteral("X-Goog-Upload-Command"), QByteArrayLiteral("query") } },
            QByteArray(""), kFileTimeout };
        auto asked = co_await send(std::move(query), false, cancel);
        if (!asked)
            co_return tl::make_unexpected(broken);
        if (asked->header("X-Goog-Upload-Status").trimmed() == "final") {
            if (auto remote = RemoteFile::read(asked->body))
                co_return *remote;
            co_return tl::make_unexpected(Error(Failure::server(QStringLiteral("upload answer"))));
        }
        const auto received = decimalHeader(asked->header("X-Goog-Upload-Size-Received"));
        if (!received || *received > size)
            co_return tl::make_unexpected(broken);
        offset = *received;
    }
}

QCoro::Task<MeetingNotesClient::Result<MeetingNotesClient::RemoteFile>>
MeetingNotesClient::waitUntilActive(RemoteFile file, Key key, CancelToken cancel)
{
    const qint64 deadline = m_clock.monotonicMs() + kReadyWaitMs;
    QPointer<MeetingNotesClient> self(this);
    for (;;) {
        if (file.state == QLatin1String("ACTIVE"))
            co_return file;
        if (file.state == QLatin1String("FAILED"))
            co_return tl::make_unexpected(
                Error(Failure::server(QStringLiteral("file processing failed"))));
        if (m_clock.monotonicMs() >= deadline)
            co_return tl::make_unexpected(
                Error(Failure::server(QStringLiteral("file never became ready"))));
        const bool slept = co_await m_clock.sleep(std::chrono::milliseconds(kPollMs), cancel);
        if (!slept || !self)
            co_return tl::make_unexpected(Error::other(QStringLiteral("cancelled")));
        Request poll { url(filePath(file.name)), QByteArrayLiteral("GET"), {}, QByteArray(),
            kFileTimeout, key };
        auto answer = co_await send(std::move(poll), false, cancel);
        if (!answer)
            co_return tl::make_unexpected(answer.error());
        auto polled = RemoteFile::read(answer->body);
        if (!polled)
            co_return tl::make_unexpected(Error(Failure::server(QStringLiteral("file status"))));
        file = *polled;
    }
}

QCoro::Task<MeetingNotesClient::Result<QString>> MeetingNotesClient::generateContentWithFile(
    QString model, QString fileUri, QString mimeType, QString prompt, Key key, CancelToken cancel)
{
    const QJsonObject body {
        { QStringLiteral("contents"),
            QJsonArray { QJsonObject { { QStringLiteral("parts"),
                QJsonArray {
                    QJsonObject { { QStringLiteral("file_data"),
                        QJsonObject { { QStringLiteral("mime_type"), mimeType },
                            { QStringLiteral("file_uri"), fileUri } } } },
                    textPart(prompt),
                } } } } },
        { QStringLiteral("generationConfig"),
            QJsonObject { { QStringLiteral("responseMimeType"), QString::fromLatin1(kJson) },
                { QStringLiteral("responseSchema"), MeetingNotes::audioSchema() } } },
    };
    auto generating
        = generate(std::move(model), body, std::move(key), kFileGenerationTimeout, cancel);
    co_return co_await generating;
}

QCoro::Task<void> MeetingNotesClient::deleteFile(QString name, Key key)
{
    if (!RemoteFile::isFileName(name))
        co_return;
    const QUrl target = url(filePath(name));
    if (!isSafeTarget(target))
        co_return;
    HttpsRequest request;
    request.method = QByteArrayLiteral("DELETE");
    request.url = target;
    request.idleSeconds = kFileTimeout;
    request.secretHeader = kKeyHeader;
    if (key)
        request.secret = key->copy();
    co_await m_https->send(std::move(request))->answer();
}

QCoro::Task<MeetingNotesClient::Result<MeetingNotes::Result>> MeetingNotesClient::notesFromAudio(
    QString audioPath, bool withYou, QStringList vocabulary, MyNotes myNotes, CancelToken cancel)
{
    const auto apiKey = key();
    if (!apiKey)
        co_return tl::make_unexpected(Error(Failure::of(Case::noKey)));
    auto uploaded = co_await uploadFile(audioPath, apiKey, cancel);
    if (!uploaded)
        co_return tl::make_unexpected(uploaded.error());
    // Every way out from here deletes the uploaded copy, without waiting for it.
    const auto deleteLater = [this, name = uploaded->name, k = apiKey] { deleteFile(name, k); };
    auto ready = co_await waitUntilActive(*uploaded, apiKey, cancel);
    if (!ready) {
        deleteLater();
        co_return tl::make_unexpected(ready.error());
    }
    const QString prompt = MeetingNotes::audioPrompt(withYou, vocabulary, myNotes);
    Error last(Failure::of(Case::unreadableAnswer));
    for (const QString& model : quickModels()) {
        auto text = co_await generateContentWithFile(
            model, ready->uri, ready->mimeType, prompt, apiKey, cancel);
        if (text) {
            if (auto result = MeetingNotes::parseAudio(*text)) {
                deleteLater();
                co_return *result;
            }
            last = Error(Failure::of(Case::unreadableAnswer));
            continue;
        }
        if (!text.error().failure || text.error().failure->isFinal()) {
            deleteLater();
            co_return tl::make_unexpected(text.error());
        }
        last = text.error();
    }
    deleteLater();
    co_return tl::make_unexpected(last);
}

} // namespace lumavert
