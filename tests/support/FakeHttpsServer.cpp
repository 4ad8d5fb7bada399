#include "tests/support/FakeHttpsServer.h"

#include <QFile>
#include <QHttpServerResponse>
#include <QProcess>
#include <QSslKey>

namespace lumavert::test {

FakeHttpsServer::FakeHttpsServer()
{
    const QString key = m_folder.filePath(QStringLiteral("key.pem"));
    const QString certificate = m_folder.filePath(QStringLiteral("certificate.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
            QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
            QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
            QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), key,
            QStringLiteral("-out"), certificate });
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return;
    QFile keyFile(key);
    QFile certificateFile(certificate);
    if (!keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly))
        return;
    m_certificate = QSslCertificate(&certificateFile, QSsl::Pem);
    const QSslKey privateKey(&keyFile, QSsl::Ec, QSsl::Pem);

    m_server = std::make_unique<QHttpServer>();
    m_server->sslSetup(m_certificate, privateKey);
    m_server->route(QStringLiteral("/<arg>"), [this](const QString& name) {
        m_requests << name;
        const auto found = m_files.constFind(name);
        if (found == m_files.constEnd())
            return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        return QHttpServerResponse(QByteArrayLiteral("application/octet-stream"), found->body,
            QHttpServerResponder::StatusCode(found->status));
    });
    m_port = m_server->listen(QHostAddress::LocalHost, 0);
}

QUrl FakeHttpsServer::url(const QString& name) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1/%2").arg(m_port).arg(name));
}

void FakeHttpsServer::serve(const QString& name, const QByteArray& body, int status)
{
    m_files.insert(name, { body, status });
}

QSslConfiguration FakeHttpsServer::clientConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates({ m_certificate });
    return configuration;
}

} // namespace lumavert::test
