#pragma once

#include "base/CancelToken.h"
#include "platform/Clock.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include <memory>

class QNetworkAccessManager;

namespace lumavert {

// Exchanges a Sign in with Apple identity token for an identity-toolkit ID token over the
// toolkit's public REST interface; the edge sign-in sends the result. Copies share one network
// session; use it on the thread that made it.
class FirebaseREST
{
public:
    class Failure
    {
    public:
        enum class Case { other, needsConfirmation, disabled, rejected, offline };

        explicit Failure(Case kind, QString text = {})
            : m_case(kind)
            , m_text(std::move(text))
        {
        }
        Case kind() const { return m_case; }
        // The toolkit's own message, for `other`; never shown to the user.
        const QString& text() const { return m_text; }
        QString message() const;
        bool operator==(const Failure&) const = default;

    private:
        Case m_case;
        QString m_text;
    };

    struct Nonce
    {
        QString raw;
        QString sha256;
    };

    // `endpoint`: the toolkit's version-1 base address (its path ends in "/v1/"); one that is
    // not https, or http to a loopback host, is replaced by the public one.
    FirebaseREST(QString apiKey, QString bundleID, QUrl endpoint = publicEndpoint(),
        Clock& clock = Clock::system());

    static Nonce makeNonce();
    QCoro::Task<tl::expected<QString, Failure>> signIn(
        QString appleIDToken, QString rawNonce, CancelToken cancel = {}) const;
    QCoro::Task<tl::expected<QJsonObject, Failure>> post(
        QString method, QJsonObject body, CancelToken cancel = {}) const;
    static Failure failure(const QString& message);

    static QUrl publicEndpoint();
    const QUrl& endpoint() const { return m_endpoint; }

    static constexpr int requestSeconds = 60;
    static constexpr const char* providerID = "apple.com";
    static constexpr const char* requestUri = "http://localhost";

private:
    QString m_apiKey;
    QString m_bundleID;
    QUrl m_endpoint;
    Clock* m_clock;
    std::shared_ptr<QNetworkAccessManager> m_network;
};

} // namespace lumavert
