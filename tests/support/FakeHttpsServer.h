#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace lumavert::test {

// An https server on 127.0.0.1 (random port) with a certificate made for this run; it serves
// files by name from memory and records the names asked for. Clients trust it through
// clientConfiguration() and must use no proxy.
class FakeHttpsServer
{
public:
    FakeHttpsServer();

    // False when no certificate could be made (no openssl program) or the port did not open.
    bool isListening() const { return m_port != 0; }
    QUrl url(const QString& name) const;
    void serve(const QString& name, const QByteArray& body, int status = 200);
    void remove(const QString& name) { m_files.remove(name); }
    QStringList requests() const { return m_requests; }
    QSslConfiguration clientConfiguration() const;

private:
    struct File
    {
        QByteArray body;
        int status = 200;
    };

    QTemporaryDir m_folder;
    QSslCertificate m_certificate;
    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
    QHash<QString, File> m_files;
    QStringList m_requests;
};

} // namespace lumavert::test
