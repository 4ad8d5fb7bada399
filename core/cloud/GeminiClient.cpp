#include "core/cloud/GeminiClient.h"

#include "base/HandOver.h"
#include "base/Log.h"
#include "base/SecretMemory.h"
#include "base/Text.h"
#include "core/cloud/GeminiLimit.h"
#include "core/cloud/TimeoutPolicy.h"
#include "platform/HttpsConnection.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>

#include <QUrlQuery>
#include <qcoro/qcorofuture.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <utility>

namespace lumavert {
namespace {

const QByteArray kKeyHeader = QByteArrayLiteral("x-goog-api-key");
constexpr double kWarmUpSeconds = TimeoutPolicy::slowStateUI;
constexpr double kKeyCheckSeconds = TimeoutPolicy::timeToFirstByte;
constexpr double kModelLookupSeconds = 8;
// Overall limits; the idle time-outs alone let a server that trickles bytes hold a request for
// ever.
constexpr double kKeyCheckDeadline = 2 * kKeyCheckSeconds;
constexpr double kModelLookupDeadline = 2 * kModelLookupSeconds;
constexpr double kLongestQuotaWait = 8;

std::optional<QJsonObject> jsonObject(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject thinkingConfig(const QString& model, const QString& level)
{
    if (model.startsWith(QLatin1String("gemini-2")))
        return { { QStringLiteral("thinkingBudget"), 0 } };
    return { { QStringLiteral("thinkingLevel"), level } };
}

QString modelSegment(const QString& model)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(model));
}

QString generatePath(const QString& model)
{
    return QStringLiteral("v1beta/models/") + modelSegment(model)
        + QStringLiteral(":generateContent");
}

std::optional<QString> hostOf(const QUrl& url)
{
    if (url.host().isEmpty())
        return std::nullopt;
    return url.host();
}

// What a missing network looks like from here: no name lookup, no route, nobody listening, or a
// connection that closed before a TLS session or a request could start.
bool isOfflineError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::UnknownNetworkError: // unreachable network or host
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::RemoteHostClosedError:
        return true;
    default:
        return false;
    }
}

bool isIdleTimeout(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError;
}

// Errors below the HTTP layer: the answer, if any, is not to be trusted.
bool isTransportError(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && int(error) < 200;
}

QStringList tail(const QStringList& list, int count)
{
    return list.mid(list.size() - count);
}

} // namespace

struct GeminiClient::Exchange
{
    bool cancelled = false;
    bool deadlineExceeded = false;
    // The request went out: a connection (and its TLS session) was made.
    bool sent = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    std::optional<int> status;
    QByteArray body;
    QByteArray retryAfter;
};

QString GeminiClient::toRaw(TranscriptionMode mode)
{
    return mode == TranscriptionMode::smart ? QStringLiteral("smart") : QStringLiteral("verbatim");
}

std::optional<GeminiClient::TranscriptionMode> GeminiClient::modeFromRaw(const QString& raw)
{
    if (raw == QLatin1String("verbatim"))
        return TranscriptionMode::verbatim;
    if (raw == QLatin1String("smart"))
        return TranscriptionMode::smart;
    return std::nullopt;
}

GeminiClient::GeminiClient(KeyProvider apiKey, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_apiKey(std::move(apiKey))
    , m_clock(clock)
    , m_https(std::make_unique<HttpsConnection>())
{
}

GeminiClient::~GeminiClient()
{
    // Every waiting caller gets its answer (cancelled) instead of waiting for ever.
    m_closing = true;
    m_https.reset();
}

void GeminiClient::watchNetwork(std::unique_ptr<NetworkMonitor> monitor)
{
    m_monitor = std::move(monitor);
    if (!m_monitor)
        return;
    connect(m_monitor.get(), &NetworkMonitor::pathUpdated, this,
        [this](NetworkMonitor::PathStatus status) {
            m_pathSatisfied = status == NetworkMonitor::PathStatus::satisfied;
        });
    m_monitor->start();
}

std::optional<QString> GeminiClient::cleanErrorMessage(const QByteArray& body)
{
    const std::optional<QString> message = errorMessage(body);
    if (!message)
        return std::nullopt;
    // The key itself already left the body in exchange().
    return Log::redact(*message);
}

bool GeminiClient::isOffline(const Exchange& answer) const
{
    if (!isTransportError(answer.error))
        return false;
    // With no usable path, whatever failed below HTTP failed for that reason.
    if (!m_pathSatisfied)
        return true;
    if (isOfflineError(answer.error))
        return true;
    // Waiting in vain for a connection or a TLS session is the network missing, not a slow
    // answer.
    return isIdleTimeout(answer.error) && !answer.sent;
}

QUrl GeminiClient::requestUrl(const QUrl& endpoint, const QString& path)
{
    QUrl url = endpoint;
    QString base = url.path(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + QLatin1Char('/') + path, QUrl::StrictMode);
    return url;
}

struct GeminiClient::KeyAhead
{
    // Read for the request being prepared, not for one long after (a failed encoding's).
    bool fresh() const { return started.isValid() && !started.hasExpired(5000); }

    QElapsedTimer started;
    std::mutex mutex;
    bool read = false;
    // A key nobody took goes with its holder, wiped.
    std::optional<SecretBytes> key;
};

QFuture<void> GeminiClient::readKeyAhead()
{
    if (!m_apiKey)
        return QtFuture::makeReadyFuture();
    auto ahead = std::make_shared<KeyAhead>();
    ahead->started.start();
    m_keyAhead = ahead;
    return runInPool([provider = m_apiKey, ahead] {
        std::optional<SecretBytes> key = provider();
        std::lock_guard lock(ahead->mutex);
        ahead->key = std::move(key);
        ahead->read = true;
    });
}

HttpsRequest GeminiClient::makeRequest(const QUrl& url, double idleSeconds, bool withKey) const
{
    HttpsRequest request;
    request.url = url;
    request.idleSeconds = std::min(idleSeconds, maxExchangeSeconds);
    if (withKey) {
        // A key read ahead serves this one request: the next reads the keyring again.
        std::optional<SecretBytes> ahead;
        bool taken = false;
        if (const std::shared_ptr<KeyAhead> read = std::exchange(m_keyAhead, nullptr)) {
            std::lock_guard lock(read->mutex);
            taken = read->read && read->fresh();
            // A stale key stays with its holder, which wipes it.
            if (taken)
                ahead = std::exchange(read->key, std::nullopt);
        }
        if (auto key = taken ? std::move(ahead) : (m_apiKey ? m_apiKey() : std::nullopt)) {
            request.secretHeader = kKeyHeader;
            request.secret = std::move(key);
        }
    }
    return request;
}

QCoro::Task<GeminiClient::Exchange> GeminiClient::exchange(
    HttpsRequest request, QByteArray verb, QByteArray body, double deadline, CancelToken cancel)
{
    Exchange result;
    if (cancel.isCancelled()) {
        result.cancelled = true;
        co_return result;
    }
    request.method = verb;
    request.body = body;
    // Stage marks for the key-up to text figures; the path carries no key.
    const QString path = request.url.path();
    request.onSent = [path] {
        qCDebug(Log::transcription()).noquote() << QStringLiteral("request sent: %1").arg(path);
    };
    struct Race
    {
        std::atomic<bool> deadlineExceeded = false;
        std::atomic<bool> cancelled = false;
    };
    auto race = std::make_shared<Race>();
    const std::shared_ptr<HttpsExchange> running = m_https->send(std::move(request));
    const QFuture<HttpsAnswer> future = running->answer();

    CancelToken stopTimer;
    if (deadline > 0) {
        const auto ms
            = std::chrono::milliseconds(qint64(std::min(deadline, maxExchangeSeconds) * 1000));
        [](Clock& clock, std::chrono::milliseconds limit, CancelToken stop,
            std::shared_ptr<Race> shared,
            std::shared_ptr<HttpsExchange> watched) -> QCoro::Task<void> {
            const bool elapsed = co_await clock.sleep(limit, stop);
            if (elapsed && !watched->answer().isFinished() && !shared->cancelled) {
                shared->deadlineExceeded = true;
                watched->abort();
            }
        }(m_clock, ms, stopTimer, race, running);
    }
    const int cancelId = cancel.onCancel([race, running] {
        if (!race->deadlineExceeded && !running->answer().isFinished()) {
            race->cancelled = true;
            running->abort();
        }
    });

    const HttpsAnswer answer = co_await future;
    cancel.removeCallback(cancelId);
    stopTimer.cancel();
    qCDebug(Log::transcription()).noquote() << QStringLiteral("answer received: %1").arg(path);

    result.cancelled = race->cancelled;
    result.deadlineExceeded = race->deadlineExceeded;
    result.sent = answer.sent;
    result.error = answer.error;
    result.status = answer.status;
    result.body = answer.body;
    result.retryAfter = answer.header("Retry-After");
    co_return result;
}

void GeminiClient::warmUp(const QUrl& endpoint)
{
    m_https->warmUp(endpoint, kWarmUpSeconds);
}

QCoro::Task<GeminiClient::Result<QByteArray>> GeminiClient::postJSON(QString path, QByteArray body,
    QUrl endpoint, double deadline, QString model, bool modelError, bool waited, Call call)
{
    if (!(deadline > 0))
        co_return tl::make_unexpected(Failure(TranscriptionError::timeout()));
    HttpsRequest request = makeRequest(requestUrl(endpoint, path), deadline, true);
    request.headers.append(
        { QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json") });
    QPointer<GeminiClient> self(this);
    const Exchange answer = co_await exchange(
        std::move(request), QByteArrayLiteral("POST"), body, deadline, call.cancel);
    if (!self || m_closing)
        co_return tl::make_unexpected(Failure::cancelled());

    if (answer.deadlineExceeded)
        co_return tl::make_unexpected(Failure(TranscriptionError::timeout()));
    if (answer.cancelled)
        co_return tl::make_unexpected(Failure::cancelled());
    if (isTransportError(answer.error)) {
        if (isOffline(answer))
            co_return tl::make_unexpected(Failure(TranscriptionError::offline()));
        // The idle time-out aborts the reply without our asking.
        if (isIdleTimeout(answer.error))
            co_return tl::make_unexpected(Failure(TranscriptionError::timeout()));
        co_return tl::make_unexpected(
            Failure(TranscriptionError::network(QString::number(int(answer.error)))));
    }
    if (!answer.status)
        co_return tl::make_unexpected(
            Failure(TranscriptionError::network(QStringLiteral("non-http"))));

    const int status = *answer.status;
    const auto messageOrStatus = [&] {
        return cleanErrorMessage(answer.body)
            .value_or(QStringLiteral("http_") + QString::number(status));
    };
    if (status == 200)
        co_return answer.body;
    if (status == 400) {
        const QString message = messageOrStatus();
        qCCritical(Log::transcription()).noquote()
            << QStringLiteral("GeminiClient: %1 — %2").arg(status).arg(Log::priv(message));
        co_return tl::make_unexpected(Failure(TranscriptionError::badRequest(message)));
    }
    if (status == 401)
        co_return tl::make_unexpected(Failure(TranscriptionError::auth()));
    if (status == 403 || status == 404) {
        const std::optional<QString> message = cleanErrorMessage(answer.body);
        qCCritical(Log::transcription()).noquote()
            << QStringLiteral("GeminiClient: %1 on %2 (%3) — %4")
                   .arg(status)
                   .arg(path, model, Log::priv(message.value_or(QStringLiteral("no detail"))));
        if (modelError)
            co_return tl::make_unexpected(
                Failure(TranscriptionError::modelUnavailable(model, message)));
        co_return tl::make_unexpected(Failure(TranscriptionError::network(
            QStringLiteral("interactions_unavailable_") + QString::number(status))));
    }
    if (status == 429) {
        GeminiLimit::post(answer.body, answer.retryAfter);
        const std::optional<double> delay = retryDelay(answer.body, answer.retryAfter);
        if (!waited && delay && *delay >= 0 && *delay <= kLongestQuotaWait) {
            qCInfo(Log::transcription()).noquote()
                << QStringLiteral("GeminiClient: 429 with retryDelay %1s — waiting once")
                       .arg(*delay, 0, 'f', 1);
            const bool slept = co_await m_clock.sleep(
                std::chrono::milliseconds(qint64(std::llround(*delay * 1000))), call.cancel);
            // A wait cut short by cancellation ends the call: nothing is sent again.
            if (!self || !slept || call.cancel.isCancelled())
                co_return tl::make_unexpected(Failure::cancelled());
            if (call.send.ledger)
                call.send.ledger->countAgain();
            co_return co_await postJSON(
                path, body, endpoint, deadline, model, modelError, true, call);
        }
        if (isPerDayQuota(answer.body) || isSpendCap(answer.body))
            co_return tl::make_unexpected(Failure(TranscriptionError::rateLimitedDaily()));
        co_return tl::make_unexpected(Failure(TranscriptionError::rateLimitedTransient()));
    }
    if (status >= 500 && status <= 599)
        co_return tl::make_unexpected(Failure(
            TranscriptionError::network(QStringLiteral("http_") + QString::number(status))));

    const QString message = messageOrStatus();
    qCCritical(Log::transcription()).noquote()
        << QStringLiteral("GeminiClient: %1 — %2").arg(status).arg(Log::priv(message));
    co_return tl::make_unexpected(Failure(TranscriptionError::network(message)));
}

QCoro::Task<GeminiClient::Result<QByteArray>> GeminiClient::generate(
    QString model, QUrl endpoint, QJsonObject body, double deadline, bool waited, Call call)
{
    SendLedger::note(call.send, hostOf(endpoint), model);
    co_return co_await postJSON(
        generatePath(model), compact(body), endpoint, deadline, model, true, waited, call);
}

QCoro::Task<GeminiClient::Result<QString>> GeminiClient::cleanup(
    QString prompt, QString model, QUrl endpoint, double deadline, Call call)
{
    const QJsonObject body {
        { QStringLiteral("contents"),
            QJsonArray { QJsonObject {
                { QStringLiteral("role"), QStringLiteral("user") },
                { QStringLiteral("parts"),
                    QJsonArray { QJsonObject { { QStringLiteral("text"), prompt } } } },
            } } },
        { QStringLiteral("generationConfig"),
            QJsonObject { { QStringLiteral("temperature"), 0 },
                { QStringLiteral("thinkingConfig"),
                    thinkingConfig(model, QStringLiteral("low")) } } },
    };
    const auto answer = co_await generate(model, endpoint, body, deadline, false, call);
    if (!answer)
        co_return tl::make_unexpected(answer.error());
    auto text = parseText(*answer);
    if (!text)
        co_return tl::make_unexpected(Failure(text.error()));
    co_return *text;
}

QCoro::Task<GeminiClient::Result<GeminiClient::Generated>> GeminiClient::generateText(
    QString prompt, QString model, QUrl endpoint, double deadline,
    std::optional<QString> systemInstruction, std::vector<ModelImage> images,
    std::optional<QString> thinking, Call call)
{
    const QJsonObject body = generateBody(prompt, model, systemInstruction, images, thinking);
    const auto answer = co_await generate(model, endpoint, body, deadline, false, call);
    if (!answer)
        co_return tl::make_unexpected(answer.error());
    auto text = parseText(*answer);
    if (!text)
        co_return tl::make_unexpected(Failure(text.error()));
    co_return Generated { *text, finishReason(*answer) == QStringLiteral("MAX_TOKENS") };
}

QCoro::Task<GeminiClient::Result<QByteArray>> GeminiClient::ask(
    QJsonObject body, QString model, QUrl endpoint, double deadline, Call call)
{
    // A caller-built request never waits out a quota pause here.
    co_return co_await generate(model, endpoint, body, deadline, true, call);
}

QCoro::Task<GeminiClient::KeyCheck> GeminiClient::validateKey(QUrl endpoint)
{
    QUrl url = requestUrl(endpoint, QStringLiteral("v1beta/models"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("pageSize"), QStringLiteral("1"));
    url.setQuery(query);
    QPointer<GeminiClient> self(this);
    const Exchange answer = co_await exchange(makeRequest(url, kKeyCheckSeconds, true),
        QByteArrayLiteral("GET"), {}, kKeyCheckDeadline, {});
    if (!self || isTransportError(answer.error) || !answer.status)
        co_return KeyCheck::unreachable();
    const int status = *answer.status;
    if (status == 200)
        co_return KeyCheck::valid();
    if (status >= 500 && status <= 599)
        co_return KeyCheck::unreachable();
    co_return KeyCheck::rejected(cleanErrorMessage(answer.body));
}

QCoro::Task<std::optional<QString>> GeminiClient::resolveAvailableModel(
    QStringList candidates, QUrl endpoint)
{
    QPointer<GeminiClient> self(this);
    for (const QString& candidate : candidates) {
        const QUrl url
            = requestUrl(endpoint, QStringLiteral("v1beta/models/") + modelSegment(candidate));
        const Exchange answer = co_await exchange(makeRequest(url, kModelLookupSeconds, true),
            QByteArrayLiteral("GET"), {}, kModelLookupDeadline, {});
        if (!self || m_closing)
            co_return std::nullopt;
        if (!isTransportError(answer.error) && answer.status == 200)
            co_return candidate;
    }
    co_return std::nullopt;
}

QCoro::Task<GeminiClient::Result<QString>> GeminiClient::transcribeInteraction(QByteArray audio,
    QString mimeType, QString model, QUrl endpoint, TranscriptionMode mode,
    QStringList customVocabulary, int hintTerms, double deadline, Call call)
{
    hintTerms = std::clamp(hintTerms, 0, int(customVocabulary.size()));
    SendLedger::noteTranscription(call.send, SentItem::Kind::audioUpload, hostOf(endpoint), model,
        int(customVocabulary.size()) - hintTerms, hintTerms, tail(customVocabulary, hintTerms));

    QJsonObject body {
        { QStringLiteral("model"), model },
        { QStringLiteral("input"),
            QJsonArray { QJsonObject { { QStringLiteral("type"), QStringLiteral("audio") },
                { QStringLiteral("mime_type"), mimeType },
                { QStringLiteral("data"), QString::fromLatin1(audio.toBase64()) } } } },
    };
    if (auto config = transcriptionConfig(mode, customVocabulary))
        body.insert(QStringLiteral("generation_config"),
            QJsonObject { { QStringLiteral("transcription_config"), *config } });
    const auto answer = co_await postJSON(QStringLiteral("v1beta/interactions"), compact(body),
        endpoint, deadline, model, false, false, call);
    if (!answer)
        co_return tl::make_unexpected(answer.error());
    auto text = parseInteraction(*answer);
    if (!text)
        co_return tl::make_unexpected(Failure(text.error()));
    co_return *text;
}

QJsonObject GeminiClient::generateBody(const QString& text, const QString& model,
    const std::optional<QString>& systemInstruction, const std::vector<ModelImage>& images,
    const std::optional<QString>& thinking)
{
    QJsonArray parts;
    for (const ModelImage& image : images)
        parts.append(QJsonObject { { QStringLiteral("inline_data"),
            QJsonObject { { QStringLiteral("mime_type"), image.mimeType },
                { QStringLiteral("data"), QString::fromLatin1(image.data.toBase64()) } } } });
    parts.append(QJsonObject { { QStringLiteral("text"), text } });
    QJsonObject body {
        { QStringLiteral("contents"),
            QJsonArray { QJsonObject { { QStringLiteral("role"), QStringLiteral("user") },
                { QStringLiteral("parts"), parts } } } },
        { QStringLiteral("generationConfig"),
            QJsonObject { { QStringLiteral("temperature"), 0 },
                { QStringLiteral("thinkingConfig"),
                    thinkingConfig(model, thinking.value_or(QStringLiteral("low"))) } } },
    };
    if (systemInstruction)
        body.insert(QStringLiteral("systemInstruction"),
            QJsonObject { { QStringLiteral("parts"),
                QJsonArray { QJsonObject { { QStringLiteral("text"), *systemInstruction } } } } });
    return body;
}

tl::expected<QString, TranscriptionError> GeminiClient::parseText(const QByteArray& body)
{
    const auto object = jsonObject(body);
    if (!object)
        return tl::make_unexpected(
            TranscriptionError::network(QStringLiteral("unparseable_response")));
    const QJsonValue feedback = object->value(QStringLiteral("promptFeedback"));
    if (feedback.isObject() && feedback.toObject().contains(QStringLiteral("blockReason")))
        return tl::make_unexpected(TranscriptionError::safetyBlocked());
    const QJsonValue candidates = object->value(QStringLiteral("candidates"));
    const QJsonArray list = candidates.toArray();
    if (!candidates.isArray() || list.isEmpty() || !list.first().isObject())
        return tl::make_unexpected(TranscriptionError::network(QStringLiteral("no_candidates")));
    const QJsonObject candidate = list.first().toObject();
    const QJsonValue reason = candidate.value(QStringLiteral("finishReason"));
    if (reason.isString() && reason.toString() == QLatin1String("SAFETY"))
        return tl::make_unexpected(TranscriptionError::safetyBlocked());
    QString text;
    const QJsonArray parts = candidate.value(QStringLiteral("content"))
                                 .toObject()
                                 .value(QStringLiteral("parts"))
                                 .toArray();
    for (const QJsonValue& part : parts) {
        const QJsonValue piece = part.toObject().value(QStringLiteral("text"));
        if (piece.isString())
            text += piece.toString();
    }
    return text;
}

tl::expected<QString, TranscriptionError> GeminiClient::extractTextPublic(const QByteArray& body)
{
    return parseText(body);
}

std::optional<QString> GeminiClient::finishReason(const QByteArray& body)
{
    const auto object = jsonObject(body);
    if (!object)
        return std::nullopt;
    const QJsonArray candidates = object->value(QStringLiteral("candidates")).toArray();
    if (candidates.isEmpty())
        return std::nullopt;
    const QJsonValue reason = candidates.first().toObject().value(QStringLiteral("finishReason"));
    if (!reason.isString())
        return std::nullopt;
    return reason.toString();
}

std::optional<QString> GeminiClient::errorMessage(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    QJsonObject object;
    if (document.isObject()) {
        object = document.object();
    } else if (document.isArray() && !document.array().isEmpty()
        && document.array().first().isObject()) {
        object = document.array().first().toObject();
    } else {
        return std::nullopt;
    }
    const QJsonValue message
        = object.value(QStringLiteral("error")).toObject().value(QStringLiteral("message"));
    if (!message.isString())
        return std::nullopt;
    return message.toString();
}

std::optional<double> GeminiClient::retryDelay(
    const QByteArray& body, const QByteArray& retryAfterHeader)
{
    if (auto seconds = Text::decimalNumber(QString::fromLatin1(retryAfterHeader)))
        return seconds;
    const auto text = utf8Text(body);
    if (!text)
        return std::nullopt;
    static const IcuRegex pattern(QStringLiteral("\"retryDelay\"\\s*:\\s*\"([0-9.]+)s\""));
    const auto match = pattern.firstMatch(*text);
    if (!match)
        return std::nullopt;
    const QString matched = match->captured(0);
    qsizetype start = 0;
    while (start < matched.size() && !matched.at(start).isDigit())
        ++start;
    qsizetype end = start;
    while (
        end < matched.size() && (matched.at(end).isDigit() || matched.at(end) == QLatin1Char('.')))
        ++end;
    return Text::decimalNumber(matched.mid(start, end - start));
}

bool GeminiClient::isSpendCap(const QByteArray& body)
{
    const auto text = utf8Text(body);
    if (!text)
        return false;
    const QString lower = text->toLower();
    return lower.contains(QLatin1String("spending cap"))
        || lower.contains(QLatin1String("spend cap"));
}

bool GeminiClient::isPerDayQuota(const QByteArray& body)
{
    const auto text = utf8Text(body);
    if (!text)
        return false;
    static const IcuRegex pattern(QStringLiteral("\"quotaId\"\\s*:\\s*\"[^\"]*PerDay[^\"]*\""));
    return pattern.contains(*text);
}

std::optional<QJsonObject> GeminiClient::transcriptionConfig(
    TranscriptionMode mode, const QStringList& vocabulary)
{
    QJsonObject config;
    if (mode == TranscriptionMode::smart)
        config.insert(QStringLiteral("mode"), QStringLiteral("smart"));
    if (!vocabulary.isEmpty())
        config.insert(QStringLiteral("custom_vocabulary"), QJsonArray::fromStringList(vocabulary));
    if (config.isEmpty())
        return std::nullopt;
    return config;
}

tl::expected<QString, TranscriptionError> GeminiClient::parseInteraction(const QByteArray& body)
{
    const auto object = jsonObject(body);
    if (!object)
        return tl::make_unexpected(
            TranscriptionError::network(QStringLiteral("unparseable_response")));
    const QJsonValue statusValue = object->value(QStringLiteral("status"));
    const QString status
        = statusValue.isString() ? statusValue.toString() : QStringLiteral("missing");
    if (status != QLatin1String("completed"))
        return tl::make_unexpected(interactionError(status, *object));
    QString text;
    for (const QJsonValue& step : object->value(QStringLiteral("steps")).toArray()) {
        const QJsonObject s = step.toObject();
        if (s.value(QStringLiteral("type")).toString() != QLatin1String("model_output"))
            continue;
        for (const QJsonValue& content : s.value(QStringLiteral("content")).toArray()) {
            const QJsonObject c = content.toObject();
            const QJsonValue piece = c.value(QStringLiteral("text"));
            if (c.value(QStringLiteral("type")).toString() == QLatin1String("text")
                && piece.isString())
                text += piece.toString();
        }
    }
    return text;
}

TranscriptionError GeminiClient::interactionError(
    const QString& rawStatus, const QJsonObject& object)
{
    const QJsonValue messageValue
        = object.value(QStringLiteral("error")).toObject().value(QStringLiteral("message"));
    const QString message
        = messageValue.isString() ? Log::redact(messageValue.toString()) : QString();
    const QString status = Log::redact(rawStatus);
    if (status == QLatin1String("failed") || status == QLatin1String("error")) {
        const QString lower = message.toLower();
        if (lower.contains(QLatin1String("safety")) || lower.contains(QLatin1String("blocked")))
            return TranscriptionError::safetyBlocked();
        qCCritical(Log::transcription()).noquote()
            << QStringLiteral("interactions failed: %1").arg(Log::priv(message));
        return TranscriptionError::network(QStringLiteral("interaction_failed"));
    }
    qCCritical(Log::transcription()).noquote()
        << QStringLiteral("interactions unexpected status %1").arg(Log::priv(status));
    return TranscriptionError::network(QStringLiteral("interaction_status_") + status);
}

std::optional<QString> GeminiClient::utf8Text(const QByteArray& body)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace lumavert
