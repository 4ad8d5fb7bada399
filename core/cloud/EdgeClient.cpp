#include "core/cloud/EdgeClient.h"

#include "base/HandOver.h"
#include "base/Log.h"
#include "base/Text.h"
#include "core/cloud/LowDelay.h"
#include "core/cloud/ReplyFinished.h"
#include "core/history/SendLedger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUuid>

#include <chrono>
#include <cmath>

namespace lumavert {
namespace {

const QByteArray kJson = QByteArrayLiteral("application/json");

QByteArray jsonBytes(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QDateTime> stampDate(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(value.toDouble() * 1000)), Qt::UTC);
}

std::optional<QString> stringMember(const QJsonObject& object, const QString& name)
{
    const QJsonValue value = object.value(name);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

QJsonObject ImproveBody::toJson() const
{
    QJsonObject object { { QStringLiteral("text"), text }, { QStringLiteral("action"), action },
        { QStringLiteral("engine"), engine } };
    if (p1)
        object.insert(QStringLiteral("p1"), *p1);
    if (p2)
        object.insert(QStringLiteral("p2"), *p2);
    if (skipped)
        object.insert(QStringLiteral("skipped"), QJsonArray::fromStringList(*skipped));
    if (app)
        object.insert(QStringLiteral("app"), *app);
    if (screen)
        object.insert(QStringLiteral("screen"), *screen);
    return object;
}

EdgeClient::EdgeClient(AccountConfig config, std::shared_ptr<TokenStoring> tokens,
    Identity identity, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_tokens(std::move(tokens))
    , m_identity(std::move(identity))
    , m_clock(clock)
    , m_network(new QNetworkAccessManager(this))
{
    // A redirect would carry the bearer token to wherever the server points.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_network->setTransferTimeout(sessionSeconds * 1000);
    m_current = m_tokens ? m_tokens->load() : std::nullopt;
}

EdgeClient::~EdgeClient()
{
    // Every waiting caller gets its answer (cancelled) instead of waiting for ever.
    m_closing = true;
    for (QNetworkReply* reply : m_network->findChildren<QNetworkReply*>()) {
        if (reply->isRunning())
            reply->abort();
    }
}

std::optional<QString> EdgeClient::email() const
{
    return m_current ? m_current->email : std::nullopt;
}

QString EdgeClient::languageCode(const QLocale& locale)
{
    const QLocale::Language language = locale.language();
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return QStringLiteral("en");
    const QString code = QLocale::languageToCode(language);
    return code.isEmpty() ? QStringLiteral("en") : code;
}

EdgeClient::Identity EdgeClient::identityHeaders(const QString& bundleID, const QString& version,
    const QString& build, const QTimeZone& zone, const QLocale& locale)
{
    return {
        { "platform", "MAC" },
        { "bundleid", Text::graphemePrefix(bundleID, 128).toUtf8() },
        { "appversion", Text::graphemePrefix(version, 32).toUtf8() },
        { "appbuild", build.toUtf8() },
        { "timezone", Text::graphemePrefix(QString::fromUtf8(zone.id()), 64).toUtf8() },
        { "applanguage", languageCode(locale).toUtf8() },
    };
}

std::optional<QString> EdgeClient::errorCode(const std::optional<QJsonObject>& answer)
{
    if (!answer)
        return std::nullopt;
    const QJsonValue error = answer->value(QStringLiteral("error"));
    if (!error.isObject())
        return std::nullopt;
    return stringMember(error.toObject(), QStringLiteral("code"));
}

tl::expected<QJsonObject, EdgeError> EdgeClient::unwrapEnvelope(
    int status, const std::optional<QJsonObject>& answer)
{
    if (status >= 200 && status <= 299) {
        if (!answer)
            return QJsonObject();
        const QJsonValue success = answer->value(QStringLiteral("success"));
        if (!(success.isBool() && !success.toBool())) {
            const QJsonValue data = answer->value(QStringLiteral("data"));
            return data.isObject() ? data.toObject() : *answer;
        }
    }
    if (status == 401) {
        if (errorCode(answer) == QStringLiteral("account_deleted"))
            return tl::make_unexpected(EdgeError::accountDeleted());
        return tl::make_unexpected(EdgeError::signedOut());
    }
    std::optional<QString> message;
    if (answer) {
        const QJsonValue error = answer->value(QStringLiteral("error"));
        if (error.isObject())
            message = stringMember(error.toObject(), QStringLiteral("message"));
    }
    return tl::make_unexpected(EdgeError::server(status, message));
}

void EdgeClient::appendFormPart(const QString& name, const QByteArray& bytes,
    const std::optional<QString>& fileName, const std::optional<QString>& contentType,
    QByteArray& body, const QString& boundary)
{
    body += "--" + boundary.toUtf8() + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"";
    if (fileName)
        body += "; filename=\"" + fileName->toUtf8() + "\"";
    body += "\r\n";
    if (contentType)
        body += "Content-Type: " + contentType->toUtf8() + "\r\n";
    body += "\r\n";
    body += bytes;
    body += "\r\n";
}

QString EdgeClient::newBoundary()
{
    return QStringLiteral("lumavert-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void EdgeClient::beginGeneration()
{
    ++m_generation;
    m_refreshTask.reset();
}

void EdgeClient::forgetTokens()
{
    beginGeneration();
    m_current.reset();
    if (m_tokens)
        m_tokens->save(std::nullopt);
}

void EdgeClient::hold(const TokenPair& pair)
{
    m_current = pair;
    if (m_tokens && !m_tokens->save(pair))
        qCWarning(Log::permissions(), "EdgeClient: the new tokens could not be stored");
}

EdgeError EdgeClient::scrubbed(EdgeError error, const QStringList& extra) const
{
    if (error.kind() != EdgeError::Case::server || !error.serverMessage())
        return error;
    QString message = *error.serverMessage();
    QStringList secrets = extra;
    if (m_current)
        secrets << m_current->access << m_current->refresh;
    for (const QString& secret : secrets) {
        if (!secret.isEmpty())
            message.replace(secret, QStringLiteral("<private>"));
    }
    return EdgeError::server(error.status(), message);
}

QCoro::Task<EdgeClient::Result<EdgeClient::Answer>> EdgeClient::exchange(QString path,
    QByteArray method, std::optional<QByteArray> body, std::optional<QByteArray> contentType,
    std::optional<QString> bearer, CancelToken cancel)
{
    if (cancel.isCancelled() || m_closing)
        co_return tl::make_unexpected(Failure::cancelled());

    QUrl url = m_config.edgeURL;
    QString base = url.path(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path, QUrl::StrictMode);

    QNetworkRequest request(url);
    request.setTransferTimeout(exchangeSeconds * 1000);
    request.setAttribute(
        QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (contentType)
        request.setRawHeader("Content-Type", *contentType);
    if (bearer)
        request.setRawHeader("Authorization", "Bearer " + bearer->toUtf8());
    for (const auto& [name, value] : m_identity)
        request.setRawHeader(name, value);

    QNetworkReply* reply = body ? m_network->sendCustomRequest(request, method, *body)
                                : m_network->sendCustomRequest(request, method);
    LowDelay::follow(reply);
    QPointer<QNetworkReply> guard(reply);
    auto timedOut = std::make_shared<bool>(false);
    auto cancelled = std::make_shared<bool>(false);

    // The deadline runs on the client's clock, so a server that never answers is found out
    // without waiting on real time in tests.
    CancelToken stopTimer;
    [](Clock& clock, CancelToken stop, std::shared_ptr<bool> expired,
        QPointer<QNetworkReply> watched) -> QCoro::Task<void> {
        const bool elapsed = co_await clock.sleep(std::chrono::seconds(exchangeSeconds), stop);
        if (elapsed && watched && watched->isRunning()) {
            *expired = true;
            watched->abort();
        }
    }(m_clock, stopTimer, timedOut, guard);
    const int cancelId = cancel.onCancel([cancelled, timedOut, reply] {
        postTo(reply, [cancelled, timedOut, reply] {
            if (reply->isRunning() && !*timedOut) {
                *cancelled = true;
                reply->abort();
            }
        });
    });

    co_await ReplyFinished(reply);
    cancel.removeCallback(cancelId);
    stopTimer.cancel();
    reply->deleteLater();

    const QNetworkReply::NetworkError error = reply->error();
    if (*cancelled || (m_closing && !*timedOut)
        || (error == QNetworkReply::OperationCanceledError && !*timedOut))
        co_return tl::make_unexpected(Failure::cancelled());
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Below HTTP (no connection, time-out, TLS, a dropped connection): nothing reached us.
    if (*timedOut || !statusAttribute.isValid()
        || (error != QNetworkReply::NoError && int(error) < 200)) {
        qCInfo(Log::transcription(), "EdgeClient: %s %s did not reach the server (%s)",
            method.constData(), qUtf8Printable(path), *timedOut ? "time-out" : "transport");
        co_return tl::make_unexpected(Failure(EdgeError::offline()));
    }

    Answer answer;
    answer.status = statusAttribute.toInt();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
    if (parseError.error == QJsonParseError::NoError && document.isObject())
        answer.json = document.object();
    qCInfo(Log::transcription(), "EdgeClient: %s %s answered %d", method.constData(),
        qUtf8Printable(path), answer.status);
    co_return answer;
}

QCoro::Task<EdgeClient::Result<QJsonObject>> EdgeClient::send(QString path, QByteArray method,
    std::optional<QByteArray> body, std::optional<QByteArray> contentType, bool authorized,
    SendScope scope, CancelToken cancel)
{
    QPointer<EdgeClient> self(this);
    if (!authorized) {
        auto answer = co_await exchange(path, method, body, contentType, std::nullopt, cancel);
        if (!answer)
            co_return tl::make_unexpected(answer.error());
        auto data = unwrapEnvelope(answer->status, answer->json);
        if (!data)
            co_return tl::make_unexpected(Failure(self ? scrubbed(data.error()) : data.error()));
        co_return *data;
    }

    if (!m_current)
        co_return tl::make_unexpected(Failure(EdgeError::signedOut()));
    const QString refused = m_current->access;
    const quint64 generation = m_generation;
    auto first = co_await exchange(path, method, body, contentType, refused, cancel);
    if (!first)
        co_return tl::make_unexpected(first.error());
    if (!self)
        co_return tl::make_unexpected(Failure::cancelled());
    if (first->status != 401) {
        auto data = unwrapEnvelope(first->status, first->json);
        if (!data)
            co_return tl::make_unexpected(Failure(scrubbed(data.error(), { refused })));
        co_return *data;
    }
    if (errorCode(first->json) == QStringLiteral("account_deleted")) {
        if (m_generation == generation) {
            qCInfo(Log::transcription(), "EdgeClient: the account was deleted; signed out");
            forgetTokens();
        }
        co_return tl::make_unexpected(Failure(EdgeError::accountDeleted()));
    }

    auto pair = co_await pairAfterRefusal(refused, generation);
    if (!pair)
        co_return tl::make_unexpected(pair.error());
    if (!self || cancel.isCancelled())
        co_return tl::make_unexpected(Failure::cancelled());
    if (scope.ledger)
        scope.ledger->countAgain();
    auto second = co_await exchange(path, method, body, contentType, pair->access, cancel);
    if (!second)
        co_return tl::make_unexpected(second.error());
    if (!self)
        co_return tl::make_unexpected(Failure::cancelled());
    if (second->status == 401) {
        if (errorCode(second->json) == QStringLiteral("account_deleted"))
            co_return tl::make_unexpected(Failure(EdgeError::accountDeleted()));
        co_return tl::make_unexpected(Failure(EdgeError::signedOut()));
    }
    auto data = unwrapEnvelope(second->status, second->json);
    if (!data)
        co_return tl::make_unexpected(Failure(scrubbed(data.error(), { refused })));
    co_return *data;
}

QCoro::Task<EdgeClient::PairResult> EdgeClient::pairAfterRefusal(
    QString refused, quint64 generation)
{
    // The account that was refused is no longer the one held: its request ends there.
    if (m_generation != generation)
        co_return tl::make_unexpected(Failure(EdgeError::signedOut()));
    // Someone refreshed while this request was out: use what they got.
    if (m_current && m_current->access != refused)
        co_return *m_current;
    if (m_refreshTask) {
        const SharedTask<PairResult> running = *m_refreshTask;
        co_return co_await running;
    }
    if (!m_current)
        co_return tl::make_unexpected(Failure(EdgeError::signedOut()));

    QPointer<EdgeClient> self(this);
    // Its own task: a waiting caller that gives up does not stop the refresh for the others.
    const SharedTask<PairResult> running(refresh(m_current->refresh, generation));
    m_refreshTask = running;
    PairResult result = co_await running;
    // After a sign-in meanwhile, a running refresh is the new account's own.
    if (self && m_generation == generation)
        m_refreshTask.reset();
    co_return result;
}

QCoro::Task<EdgeClient::PairResult> EdgeClient::refresh(QString refreshToken, quint64 generation)
{
    QPointer<EdgeClient> self(this);
    const QByteArray body = jsonBytes({ { QStringLiteral("refresh_token"), refreshToken } });
    const QString path = QStringLiteral("/v1/account/refresh_token");
    auto answer = co_await exchange(path, "POST", body, kJson, std::nullopt, {});
    if (!answer && answer.error().error == EdgeError::offline() && self) {
        co_await m_clock.sleep(std::chrono::seconds(1));
        if (!self)
            co_return tl::make_unexpected(Failure::cancelled());
        if (m_generation != generation)
            co_return tl::make_unexpected(Failure(EdgeError::signedOut()));
        answer = co_await exchange(path, "POST", body, kJson, std::nullopt, {});
    }
    if (!answer)
        co_return tl::make_unexpected(answer.error());
    if (!self)
        co_return tl::make_unexpected(Failure::cancelled());
    // Signed out or signed in again meanwhile: this answer is for an account no longer held.
    if (m_generation != generation) {
        qCInfo(Log::transcription(), "EdgeClient: a refresh for a former account was dropped");
        co_return tl::make_unexpected(Failure(EdgeError::signedOut()));
    }
    if (answer->status == 401) {
        qCInfo(Log::transcription(), "EdgeClient: the refresh was refused; signed out");
        forgetTokens();
        co_return tl::make_unexpected(Failure(EdgeError::signedOut()));
    }
    auto data = unwrapEnvelope(answer->status, answer->json);
    if (!data)
        co_return tl::make_unexpected(Failure(scrubbed(data.error(), { refreshToken })));
    const auto access = stringMember(*data, QStringLiteral("access_token"));
    const auto refreshed = stringMember(*data, QStringLiteral("refresh_token"));
    if (!access || !refreshed)
        co_return tl::make_unexpected(
            Failure(EdgeError::server(answer->status, QStringLiteral("refresh answer"))));

    TokenPair pair { m_current ? m_current->userID : QString(), *access, *refreshed,
        stampDate(data->value(QStringLiteral("access_token_expires_at_stamp"))),
        m_current ? m_current->email : std::nullopt };
    hold(pair);
    qCInfo(Log::transcription(), "EdgeClient: tokens refreshed");
    co_return pair;
}

QCoro::Task<EdgeClient::Result<AccountStatus>> EdgeClient::signIn(
    QString firebaseIDToken, CancelToken cancel)
{
    QPointer<EdgeClient> self(this);
    const QByteArray body = jsonBytes({ { QStringLiteral("firebase_id_token"), firebaseIDToken },
        { QStringLiteral("surface"), QStringLiteral("mac") } });
    auto answer = co_await exchange(
        QStringLiteral("/v1/auth/firebase"), "POST", body, kJson, std::nullopt, cancel);
    if (!answer)
        co_return tl::make_unexpected(answer.error());
    if (!self)
        co_return tl::make_unexpected(Failure::cancelled());
    auto data = unwrapEnvelope(answer->status, answer->json);
    if (!data)
        co_return tl::make_unexpected(Failure(scrubbed(data.error(), { firebaseIDToken })));
    const auto access = stringMember(*data, QStringLiteral("access_token"));
    const auto refreshed = stringMember(*data, QStringLiteral("refresh_token"));
    const auto userID = stringMember(*data, QStringLiteral("user_hashed_id"));
    if (!access || !refreshed || !userID)
        co_return tl::make_unexpected(
            Failure(EdgeError::server(200, QStringLiteral("sign-in answer"))));
    beginGeneration();
    hold(TokenPair { *userID, *access, *refreshed,
        stampDate(data->value(QStringLiteral("access_token_expires_at_stamp"))),
        stringMember(*data, QStringLiteral("email")) });
    qCInfo(Log::transcription(), "EdgeClient: signed in");

    const QByteArray startup = jsonBytes(
        { { QStringLiteral("timezone"), QString::fromUtf8(QTimeZone::systemTimeZoneId()) } });
    co_await send(QStringLiteral("/v1/device/startup"), "POST", startup, kJson, true, {}, cancel);
    if (!self)
        co_return tl::make_unexpected(Failure::cancelled());
    co_return co_await loadAccount(cancel);
}

QCoro::Task<EdgeClient::Result<AccountStatus>> EdgeClient::loadAccount(CancelToken cancel)
{
    QPointer<EdgeClient> self(this);
    auto data = co_await send(QStringLiteral("/v1/account/load"), "POST", QByteArrayLiteral("{}"),
        kJson, true, {}, cancel);
    if (!data)
        co_return tl::make_unexpected(data.error());
    if (!self)
        co_return tl::make_unexpected(Failure::cancelled());
    co_return AccountStatus::fromData(*data, m_current ? m_current->userID : QString(),
        m_current ? m_current->email : std::nullopt);
}

QCoro::Task<void> EdgeClient::signOut()
{
    QPointer<EdgeClient> self(this);
    const quint64 generation = m_generation;
    if (m_current) {
        const QByteArray body
            = jsonBytes({ { QStringLiteral("refresh_token"), m_current->refresh } });
        // The server is told as a courtesy; signing out here never depends on its answer.
        co_await exchange(QStringLiteral("/v1/auth/logout"), "POST", body, kJson, std::nullopt, {});
        if (!self)
            co_return;
        // A sign-in while the server was being told is the user's last word.
        if (m_generation != generation)
            co_return;
    }
    forgetTokens();
    qCInfo(Log::transcription(), "EdgeClient: signed out");
}

QCoro::Task<EdgeClient::Result<void>> EdgeClient::deleteAccount(CancelToken cancel)
{
    QPointer<EdgeClient> self(this);
    const quint64 generation = m_generation;
    auto data = co_await send(
        QStringLiteral("/v1/account"), "DELETE", std::nullopt, std::nullopt, true, {}, cancel);
    if (!data)
        co_return tl::make_unexpected(data.error());
    if (!self)
        co_return tl::make_unexpected(Failure::cancelled());
    // The account deleted is the one held when the request went out, not one signed in since.
    if (m_generation == generation)
        forgetTokens();
    qCInfo(Log::transcription(), "EdgeClient: account deleted");
    co_return Result<void>();
}

QCoro::Task<EdgeClient::Result<ImproveResult>> EdgeClient::improve(
    ImproveBody body, SendScope scope, CancelToken cancel)
{
    auto data = co_await send(QStringLiteral("/v1/improve"), "POST", jsonBytes(body.toJson()),
        kJson, true, scope, cancel);
    if (!data)
        co_return tl::make_unexpected(data.error());
    const QString result
        = stringMember(*data, QStringLiteral("result")).value_or(QString()).trimmed();
    if (result.isEmpty())
        co_return tl::make_unexpected(Failure(EdgeError::server(200, QStringLiteral("empty"))));
    co_return ImproveResult { result, stringMember(*data, QStringLiteral("engine")) };
}

QCoro::Task<EdgeClient::Result<SpeakResult>> EdgeClient::speak(QByteArray audio, QString mimeType,
    QMap<QString, QString> fields, SendScope scope, CancelToken cancel)
{
    const QString boundary = newBoundary();
    QByteArray body;
    const QString fileName = mimeType == QLatin1String("audio/flac") ? QStringLiteral("voice.flac")
                                                                     : QStringLiteral("voice.wav");
    appendFormPart(QStringLiteral("audio"), audio, fileName, mimeType, body, boundary);
    // QMap iterates in ascending key order.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (!it.value().isEmpty())
            appendFormPart(
                it.key(), it.value().toUtf8(), std::nullopt, std::nullopt, body, boundary);
    }
    body += "--" + boundary.toUtf8() + "--\r\n";

    auto data = co_await send(QStringLiteral("/v1/voice/speak"), "POST", body,
        "multipart/form-data; boundary=" + boundary.toUtf8(), true, scope, cancel);
    if (!data)
        co_return tl::make_unexpected(data.error());
    co_return SpeakResult {
        stringMember(*data, QStringLiteral("intent")).value_or(QStringLiteral("insert")),
        stringMember(*data, QStringLiteral("text")).value_or(QString()),
        stringMember(*data, QStringLiteral("spoken")).value_or(QString())
    };
}

} // namespace lumavert
