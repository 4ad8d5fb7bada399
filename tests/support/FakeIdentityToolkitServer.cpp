#include "tests/support/FakeIdentityToolkitServer.h"

namespace lumavert::test {

QUrl FakeIdentityToolkitServer::v1Endpoint() const
{
    QUrl url = endpoint();
    url.setPath(QStringLiteral("/v1/"));
    return url;
}

FakeHttpServer::Answer FakeIdentityToolkitServer::idToken(const QString& token)
{
    return Answer::json(200, QJsonObject { { QStringLiteral("idToken"), token } });
}

FakeHttpServer::Answer FakeIdentityToolkitServer::error(int status, const QString& message)
{
    return Answer::json(status,
        QJsonObject { { QStringLiteral("error"),
            QJsonObject {
                { QStringLiteral("code"), status }, { QStringLiteral("message"), message } } } });
}

} // namespace lumavert::test
