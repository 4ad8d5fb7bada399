#include "core/cloud/FirebaseREST.h"

#include "base/HandOver.h"
#include "base/Log.h"
#include "core/cloud/LowDelay.h"
#include "core/foundation/SettingsStore.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <qcoro/qcoronetworkreply.h>

#include <chrono>

namespace lumavert {
namespace {

QString percentEncoded(const QString& text)
{
    // Letters, digits and "-._~" stay as they are.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

QString FirebaseREST::Failure::message() const
{
    switch (m_case) {
    case Case::needsConfirmation:
        return QStringLiteral(
            "This email already has an Lumavert account with another sign-in method.");
    case Case::disabled:
        return QStringLiteral("This sign-in option isn't switched on for Lumavert yet.");
    case Case::rejected:
        return QStringLiteral("Apple's sign-in wasn't accepted. Try again.");
    case Case::offline:
        return QStringLiteral("You look offline. Try again when you're connected.");
    case Case::other:
        return QStringLiteral("Sign-in didn't work. Try again.");
    }
    return {};
}

FirebaseREST::FirebaseREST(QString apiKey, QString bundleID, QUrl endpoint, Clock& clock)
    : m_apiKey(std::move(apiKey))
    , m_bundleID(std::move(bundleID))
    , m_endpoint(SettingsStore::validatedEndpoint(endpoint.toString()).value_or(publicEndpoint()))
    , m_clock(&clock)
    , m_network(std::make_shared<QNetworkAccessManager>())
{
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QUrl FirebaseREST::publicEndpoint()
{
    return QUrl(QStringLiteral("https://identitytoolkit.googleapis.com/v1/"));
}

FirebaseREST::Nonce FirebaseREST::makeNonce()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(
        reinterpret_cast<quint32*>(bytes.data()), bytes.size() / int(sizeof(quint32)));
    const QString raw = hex(bytes);
    return { raw, hex(QCryptographicHash::hash(raw.toUtf8(), QCryptographicHash::Sha256)) };
}

FirebaseREST::Failure FirebaseREST::failure(const QString& message)
{
    if (message.startsWith(QLatin1String("OPERATION_NOT_ALLOWED")))
        return Failure(Failure::Case::disabled);
    if (message.startsWith(QLatin1String("INVALID_IDP_RESPONSE"))
        || message.startsWith(QLatin1String("INVALID_ID_TOKEN")))
        return Failure(Failure::Case::rejected);
    if (message.startsWith(QLatin1String("FEDERATED_USER_ID_ALREADY_LINKED"))
        || message.startsWith(QLatin1String("EMAIL_EXISTS")))
        return Failure(Failure::Case::needsConfirmation);
    return Failure(Failure::Case::other, message);
}

QCoro::Task<tl::expected<QString, FirebaseREST::Failure>> FirebaseREST::signIn(
    QString appleIDToken, QString rawNonce, CancelToken cancel) const
{
    const QString postBody = QStringLiteral("id_token=") + percentEncoded(appleIDToken)
        + QStringLiteral("&providerId=") + QString::fromLatin1(providerID)
        + QStringLiteral("&nonce=") + percentEncoded(rawNonce);
    const QJsonObject body { { QStringLiteral("postBody"), postBody },
        { QStringLiteral("requestUri"), QString::fromLatin1(requestUri) },
        { QStringLiteral("returnIdpCredential"), true },
        { QStringLiteral("returnSecureToken"), true } };
    auto answer = co_await post(QStringLiteral("accounts:signInWithIdp"), body, cancel);
    if (!answer)
        co_return tl::make_unexpected(answer.error());
    if (answer->value(QStringLiteral("needConfirmation")) == QJsonValue(true))
        co_return tl::make_unexpected(Failure(Failure::Case::needsConfirmation));
    const QJsonValue token = answer->value(QStringLiteral("idToken"));
    if (token.isString() && !token.toString().isEmpty())
        co_return token.toString();
    co_return tl::make_unexpected(Failure(Failure::Case::needsConfirmation));
}

QCoro::Task<tl::expected<QJsonObject, FirebaseREST::Failure>> FirebaseREST::post(
    QString method, QJsonObject body, CancelToken cancel) const
{
    if (cancel.isCancelled())
        co_return tl::make_unexpected(Failure(Failure::Case::offline));
    QUrl url = m_endpoint;
    QString base = url.path(QUrl::FullyEncoded);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    url.setPath(base + method);
    url.setQuery(QUrlQuery { { QStringLiteral("key"), m_apiKey } });

    QNetworkRequest request(url);
    request.setTransferTimeout(requestSeconds * 1000);
    request.setAttribute(
        QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("X-Ios-Bundle-Identifier", m_bundleID.toUtf8());

    // The network session lives as long as this request, whatever happens to the caller's copy.
    const std::shared_ptr<QNetworkAccessManager> network = m_network;
    QNetworkReply* reply
        = network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    LowDelay::follow(reply);
    QPointer<QNetworkReply> guard(reply);
    CancelToken stopTimer;
    [](Clock& clock, CancelToken stop, QPointer<QNetworkReply> watched) -> QCoro::Task<void> {
        if (co_await clock.sleep(std::chrono::seconds(requestSeconds), stop) && watched
            && watched->isRunning())
            watched->abort();
    }(*m_clock, stopTimer, guard);
    const int cancelId = cancel.onCancel([guard] {
        postTo(guard, [guard] {
            if (guard && guard->isRunning())
                guard->abort();
        });
    });
    co_await qCoro(reply).waitForFinished();
    cancel.removeCallback(cancelId);
    stopTimer.cancel();
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (!status.isValid() || (error != QNetworkReply::NoError && int(error) < 200)) {
        qCInfo(Log::transcription(), "FirebaseREST: %s got no answer", qUtf8Printable(method));
        co_return tl::make_unexpected(Failure(Failure::Case::offline));
    }
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    const QJsonObject object = document.isObject() ? document.object() : QJsonObject();
    if (status.toInt() == 200)
        co_return object;
    const QString message = object.value(QStringLiteral("error"))
                                .toObject()
                                .value(QStringLiteral("message"))
                                .toString();
    qCInfo(Log::transcription(), "FirebaseREST: %s answered %d", qUtf8Printable(method),
        status.toInt());
    co_return tl::make_unexpected(failure(message));
}

} // namespace lumavert
