#include "tests/support/FakeGeminiServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

namespace lumavert::test {
namespace {

const QByteArray kLivePath
    = "/ws/google.ai.generativelanguage.v1beta.GenerativeService.BidiGenerateContent";

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

QJsonObject FakeGeminiServer::Request::json() const
{
    return QJsonDocument::fromJson(body).object();
}

FakeGeminiServer::FakeGeminiServer()
    : m_http(new QTcpServer(this))
    , m_ws(new QWebSocketServer(
          QStringLiteral("fake-gemini"), QWebSocketServer::NonSecureMode, this))
{
    m_http->listen(QHostAddress::LocalHost, 0);
    connect(m_http, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_http->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.erase(socket);
                socket->deleteLater();
            });
        }
    });
    m_ws->listen(QHostAddress::LocalHost, 0);
    connect(m_ws, &QWebSocketServer::newConnection, this, &FakeGeminiServer::onLiveConnection);
}

FakeGeminiServer::~FakeGeminiServer()
{
    m_ws->close();
    m_http->close();
}

QUrl FakeGeminiServer::endpoint() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_http->serverPort()));
}

QUrl FakeGeminiServer::liveEndpoint() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_ws->serverPort())
        + QString::fromLatin1(kLivePath));
}

void FakeGeminiServer::enqueue(const QByteArray& path, const Answer& answer)
{
    m_answers[path].push_back(answer);
}

QList<FakeGeminiServer::Request> FakeGeminiServer::requests(const QByteArray& path) const
{
    QList<Request> matching;
    for (const Request& request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

void FakeGeminiServer::onReadyRead(QTcpSocket* socket)
{
    const QByteArray incoming = socket->readAll();
    m_allReceived += incoming;
    m_buffers[socket] += incoming;
    for (;;) {
        // Answering may drop the connection and with it the buffer.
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

void FakeGeminiServer::respond(QTcpSocket* socket, const Request& request)
{
    Answer answer;
    auto queue = m_answers.find(request.path);
    if (queue != m_answers.end() && !queue->second.empty()) {
        answer = queue->second.front();
        queue->second.pop_front();
    } else if (std::optional<Answer> given = m_responder ? m_responder(request) : std::nullopt) {
        answer = *given;
    } else if (answerFiles(request, answer)) {
    } else if (m_echoStatus != 0) {
        QByteArray raw = request.method + ' ' + request.path
            + (request.query.isEmpty() ? QByteArray() : '?' + request.query) + "\r\n";
        QByteArray headerLine;
        for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it) {
            raw += it.key() + ": " + it.value() + "\r\n";
            headerLine += it.key() + ": " + it.value() + "; ";
        }
        raw += "\r\n" + request.body.left(2048);
        const QString echoed = QString::fromUtf8(raw);
        const QJsonObject error { { QStringLiteral("code"), m_echoStatus },
            { QStringLiteral("message"), echoed }, { QStringLiteral("status"), echoed } };
        answer = Answer::json(m_echoStatus,
            QJsonDocument(QJsonObject { { QStringLiteral("error"), error },
                              { QStringLiteral("status"), echoed } })
                .toJson(QJsonDocument::Compact));
        answer.headers.append({ "X-Echo", headerLine });
        answer.reason = headerLine;
    } else {
        answer.status = 599;
        answer.headers = { { "Content-Type", "text/plain" } };
        answer.body = "no scripted answer for " + request.path;
    }
    m_maxOutstanding = std::max(m_maxOutstanding, ++m_outstanding);
    QPointer<QTcpSocket> guard(socket);
    if (answer.delayMs > 0)
        QTimer::singleShot(
            answer.delayMs, this, [this, guard, answer] { writeAnswer(guard, answer); });
    else
        writeAnswer(guard, answer);
}

void FakeGeminiServer::serveFiles(FileService service)
{
    m_upload = Upload {};
    m_upload.on = true;
    m_upload.service = std::move(service);
}

bool FakeGeminiServer::answerFiles(const Request& request, Answer& answer)
{
    if (!m_upload.on)
        return false;
    const QByteArray fileName = "files/meeting-1";
    const auto fileAnswer = [&](const QString& state, bool wrapped) {
        QJsonObject file { { QStringLiteral("name"), QString::fromLatin1(fileName) },
            { QStringLiteral("uri"),
                endpoint().toString() + QStringLiteral("v1beta/") + QString::fromLatin1(fileName) },
            { QStringLiteral("mimeType"), QStringLiteral("audio/mp4") } };
        if (!state.isEmpty())
            file.insert(QStringLiteral("state"), state);
        const QJsonObject body = wrapped ? QJsonObject { { QStringLiteral("file"), file } } : file;
        return Answer::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
    };
    const QByteArray sessionPath = "/upload/session/" + QByteArray::number(m_upload.session);
    const QByteArray command = request.header("X-Goog-Upload-Command");
    if (request.path == "/upload/v1beta/files" && command == "start") {
        ++m_upload.session;
        m_upload.chunks = 0;
        m_upload.received.clear();
        m_upload.polls = 0;
        answer = Answer::json(200, "{}");
        answer.headers.append({ "X-Goog-Upload-URL",
            endpoint().toString().toLatin1() + "upload/session/"
                + QByteArray::number(m_upload.session) });
        answer.headers.append({ QByteArray("X-Goog-Upload-Status"), QByteArray("active") });
        if (m_upload.service.granularity > 0)
            answer.headers.append({ "X-Goog-Upload-Chunk-Granularity",
                QByteArray::number(m_upload.service.granularity) });
        return true;
    }
    if (m_upload.session > 0 && request.path == sessionPath) {
        if (command == "query") {
            answer = Answer::json(200, "{}");
            answer.headers.append(
                { "X-Goog-Upload-Size-Received", QByteArray::number(m_upload.received.size()) });
            answer.headers.append({ QByteArray("X-Goog-Upload-Status"), QByteArray("active") });
            return true;
        }
        const qint64 offset = request.header("X-Goog-Upload-Offset").toLongLong();
        if (offset != m_upload.received.size()) {
            answer = Answer::json(400, R"({"error":{"message":"offset mismatch"}})");
            return true;
        }
        ++m_upload.chunks;
        if (m_upload.service.brokenChunks.contains(m_upload.chunks)) {
            m_upload.received += request.body.left(request.body.size() / 2);
            answer.drop = true;
            return true;
        }
        m_upload.received += request.body;
        if (command.contains("finalize")) {
            m_upload.finished = m_upload.received;
            answer = fileAnswer(m_upload.service.states.value(0), true);
            return true;
        }
        answer = Answer::json(200, "{}");
        answer.headers.append({ QByteArray("X-Goog-Upload-Status"), QByteArray("active") });
        return true;
    }
    if (request.path == "/v1beta/" + fileName) {
        if (request.method == "DELETE") {
            m_deleted.append(fileName);
            answer = Answer::json(200, "{}");
            return true;
        }
        ++m_upload.polls;
        const QStringList& states = m_upload.service.states;
        const QString state = states.value(std::min<qsizetype>(m_upload.polls, states.size() - 1));
        answer = fileAnswer(state.isEmpty() ? QStringLiteral("ACTIVE") : state, false);
        return true;
    }
    return false;
}

void FakeGeminiServer::writeAnswer(QPointer<QTcpSocket> socket, const Answer& answer)
{
    --m_outstanding;
    if (!socket)
        return;
    if (answer.drop) {
        socket->abort();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' '
        + (answer.reason.isEmpty() ? reasonPhrase(answer.status) : answer.reason) + "\r\n";
    for (const auto& [name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    if (answer.trickleBytes <= 0) {
        socket->write(head + answer.body);
        return;
    }
    socket->write(head);
    auto rest = std::make_shared<QByteArray>(answer.body);
    auto* timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [socket, rest, timer, bytes = answer.trickleBytes] {
        if (!socket || rest->isEmpty()) {
            timer->deleteLater();
            return;
        }
        socket->write(rest->left(bytes));
        rest->remove(0, std::min<qsizetype>(bytes, rest->size()));
    });
    timer->start(answer.trickleIntervalMs);
}

void FakeGeminiServer::setLiveSetup(LiveSetup mode, const QString& refusal)
{
    m_liveSetup = mode;
    m_refusal = refusal;
}

QByteArray FakeGeminiServer::liveHandshakeHeader(const QByteArray& name) const
{
    return m_liveHeaders.value(name.toLower());
}

void FakeGeminiServer::onLiveConnection()
{
    while (QWebSocket* socket = m_ws->nextPendingConnection()) {
        socket->setParent(this);
        ++m_liveCount;
        m_liveUrl = socket->requestUrl();
        m_liveHeaders.clear();
        const QNetworkRequest handshake = socket->request();
        for (const QByteArray& name : handshake.rawHeaderList())
            m_liveHeaders.insert(name.toLower(), handshake.rawHeader(name));
        m_live.push_back(std::make_unique<LiveConnection>(socket));
        LiveConnection* connection = m_live.back().get();
        auto onMessage = [this, connection](const QByteArray& data) {
            const QJsonObject message = QJsonDocument::fromJson(data).object();
            m_liveMessages.append(message);
            if (message.contains(QStringLiteral("setup"))) {
                switch (m_liveSetup) {
                case LiveSetup::confirm:
                    connection->send({ { QStringLiteral("setupComplete"), QJsonObject {} } });
                    break;
                case LiveSetup::confirmSnakeCase:
                    connection->send({ { QStringLiteral("setup_complete"), QJsonObject {} } });
                    break;
                case LiveSetup::refuse:
                    connection->send({ { QStringLiteral("error"),
                        QJsonObject { { QStringLiteral("message"), m_refusal } } } });
                    break;
                case LiveSetup::silent:
                    break;
                }
            }
            if (m_liveHook)
                m_liveHook(*connection, message);
        };
        connect(socket, &QWebSocket::binaryMessageReceived, this, onMessage);
        connect(socket, &QWebSocket::textMessageReceived, this,
            [onMessage](const QString& text) { onMessage(text.toUtf8()); });
    }
}

void FakeGeminiServer::LiveConnection::send(const QJsonObject& message)
{
    sendRaw(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

void FakeGeminiServer::LiveConnection::sendRaw(const QByteArray& message)
{
    if (m_socket)
        m_socket->sendBinaryMessage(message);
}

void FakeGeminiServer::LiveConnection::sendPartial(const QString& text)
{
    send({ { QStringLiteral("serverContent"),
        QJsonObject { { QStringLiteral("interimInputTranscription"),
            QJsonObject { { QStringLiteral("text"), text } } } } } });
}

void FakeGeminiServer::LiveConnection::sendFinal(const QString& text)
{
    send({ { QStringLiteral("serverContent"),
        QJsonObject { { QStringLiteral("inputTranscription"),
            QJsonObject { { QStringLiteral("text"), text } } } } } });
}

void FakeGeminiServer::LiveConnection::sendTurnComplete()
{
    send({ { QStringLiteral("serverContent"),
        QJsonObject { { QStringLiteral("turnComplete"), true } } } });
}

void FakeGeminiServer::LiveConnection::sendGoAway()
{
    send({ { QStringLiteral("goAway"),
        QJsonObject { { QStringLiteral("timeLeft"), QStringLiteral("1s") } } } });
}

void FakeGeminiServer::LiveConnection::sendError(const QString& message)
{
    send({ { QStringLiteral("error"), QJsonObject { { QStringLiteral("message"), message } } } });
}

void FakeGeminiServer::LiveConnection::drop()
{
    if (m_socket)
        m_socket->abort();
}

void FakeGeminiServer::LiveConnection::close()
{
    if (m_socket)
        m_socket->close();
}

bool FakeGeminiServer::LiveConnection::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

} // namespace lumavert::test
