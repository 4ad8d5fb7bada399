#include "tests/support/FakeHttpServer.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

namespace lumavert::test {

FakeHttpServer::Answer FakeHttpServer::Answer::json(int status, const QJsonObject& object)
{
    return { status, { { "Content-Type", "application/json" } },
        QJsonDocument(object).toJson(QJsonDocument::Compact) };
}

FakeHttpServer::Answer FakeHttpServer::Answer::raw(
    int status, const QByteArray& body, const QByteArray& type)
{
    return { status, { { "Content-Type", type } }, body };
}

FakeHttpServer::Answer FakeHttpServer::Answer::never()
{
    Answer answer;
    answer.silent = true;
    return answer;
}

FakeHttpServer::Answer FakeHttpServer::Answer::dropped()
{
    Answer answer;
    answer.drop = true;
    return answer;
}

FakeHttpServer::Answer FakeHttpServer::Answer::truncated()
{
    Answer answer = json(200, QJsonObject { { QStringLiteral("success"), true } });
    answer.truncate = true;
    return answer;
}

QJsonObject FakeHttpServer::Request::json() const
{
    return QJsonDocument::fromJson(body).object();
}

FakeHttpServer::FakeHttpServer()
    : m_server(new QTcpServer(this))
{
    m_server->listen(QHostAddress::LocalHost, 0);
    m_port = m_server->serverPort();
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.erase(socket);
                socket->deleteLater();
            });
        }
    });
}

FakeHttpServer::~FakeHttpServer() = default;

QUrl FakeHttpServer::endpoint() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void FakeHttpServer::enqueue(const QByteArray& path, const Answer& answer)
{
    m_answers[path].push_back(answer);
}

QList<FakeHttpServer::Request> FakeHttpServer::requests(const QByteArray& path) const
{
    QList<Request> matching;
    for (const Request& request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

void FakeHttpServer::stopListening()
{
    m_server->close();
}

void FakeHttpServer::onReadyRead(QTcpSocket* socket)
{
    const QByteArray incoming = socket->readAll();
    m_allReceived += incoming;
    m_buffers[socket] += incoming;
    for (;;) {
        auto found = m_buffers.find(socket);
        if (found == m_buffers.end())
            return;
        QByteArray& buffer = found->second;
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        const QByteArray target = requestLine.value(1);
        const qsizetype question = target.indexOf('?');
        request.path = question < 0 ? target : target.left(question);
        request.query = question < 0 ? QByteArray() : target.mid(question + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.insert(
                    line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        m_requests.append(request);
        respond(socket, request);
    }
}

void FakeHttpServer::respond(QTcpSocket* socket, const Request& request)
{
    std::optional<Answer> chosen = m_rule ? m_rule(request) : std::nullopt;
    if (!chosen) {
        auto queue = m_answers.find(request.path);
        if (queue != m_answers.end() && !queue->second.empty()) {
            chosen = queue->second.front();
            queue->second.pop_front();
        } else {
            chosen = Answer::raw(599, "no scripted answer for " + request.path);
        }
    }
    if (chosen->silent)
        return;
    if (chosen->drop) {
        socket->abort();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(chosen->status) + " Scripted\r\n";
    for (const auto& [name, value] : chosen->headers)
        head += name + ": " + value + "\r\n";
    if (chosen->truncate) {
        head += "Content-Length: " + QByteArray::number(chosen->body.size() * 2) + "\r\n\r\n";
        socket->write(head + chosen->body);
        socket->disconnectFromHost();
        return;
    }
    head += "Content-Length: " + QByteArray::number(chosen->body.size()) + "\r\n\r\n";
    socket->write(head + chosen->body);
}

} // namespace lumavert::test
