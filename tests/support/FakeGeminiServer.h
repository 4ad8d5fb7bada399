#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebSocket>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;

class QWebSocketServer;

namespace lumavert::test {

// A stand-in for the Gemini API on 127.0.0.1 (random ports): REST routes answer from scripted
// queues, and a web-socket route plays a live server. Every request and message is recorded.
// Tests reach it through `endpoint()` (REST) and `liveEndpoint()` (web socket), and must use no
// proxy (QNetworkProxy::NoProxy).
class FakeGeminiServer : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Wait this long (real time) before the status line goes out.
        int delayMs = 0;
        // Send the body in pieces of `trickleBytes`, one every `trickleIntervalMs`.
        int trickleBytes = 0;
        int trickleIntervalMs = 50;
        // Close the connection instead of answering.
        bool drop = false;
        // The status line's reason phrase; empty: the usual one.
        QByteArray reason;

        static Answer json(int status, const QByteArray& body)
        {
            Answer answer;
            answer.status = status;
            answer.headers = { { "Content-Type", "application/json" } };
            answer.body = body;
            return answer;
        }
    };

    struct Request
    {
        QByteArray method;
        // Path as sent, percent-encoding intact, without the query.
        QByteArray path;
        QByteArray query;
        QHash<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
        QJsonObject json() const;
        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };

    enum class LiveSetup { confirm, confirmSnakeCase, refuse, silent };

    class LiveConnection;

    FakeGeminiServer();
    ~FakeGeminiServer() override;

    // "http://127.0.0.1:<port>/"
    QUrl endpoint() const;
    // "ws://127.0.0.1:<port>/ws/google.ai.generativelanguage.v1beta.GenerativeService.BidiGenerateContent"
    QUrl liveEndpoint() const;

    // Answers for requests to `path` (as sent, without the query), used in order. A request with
    // an empty queue gets a 599 with a plain-text body.
    void enqueue(const QByteArray& path, const Answer& answer);
    // Echo mode: a request with no scripted answer gets `status` with everything it sent handed
    // back, as a broken proxy or a hostile server would: in a JSON error body (its "message" and
    // "status"), in a response header and in the reason phrase. 0 switches it off.
    void setEcho(int status) { m_echoStatus = status; }
    // Answers what the scripted queues do not, by what was asked (a road whose requests share
    // one path and may arrive in either order); none passes the request on.
    using Responder = std::function<std::optional<Answer>(const Request& request)>;
    void setResponder(Responder responder) { m_responder = std::move(responder); }
    QList<Request> requests() const { return m_requests; }
    QList<Request> requests(const QByteArray& path) const;
    // The most requests that were waiting for their answer at one time.
    int maxOutstanding() const { return m_maxOutstanding; }
    // Every byte the server received, for checks that something never appears.
    QByteArray allReceived() const { return m_allReceived; }

    // The file service: the resumable upload (a start on "/upload/v1beta/files" hands out an
    // upload address, "/upload/session/<n>", that takes chunks, "query" and "upload, finalize")
    // and the files collection ("/v1beta/files/<id>": status polls and deletion). Scripted
    // answers for a path still come first.
    struct FileService
    {
        // Sent with the start answer when positive.
        qint64 granularity = 0;
        // Chunks, counted from 1 across the upload, of which only the first half arrives and
        // whose answer is lost.
        QList<int> brokenChunks;
        // The state in the upload answer (empty: none), then one per poll; the last repeats.
        QStringList states { QString() };
    };
    void serveFiles(FileService service);
    // The bytes of the last finished upload.
    QByteArray uploaded() const { return m_upload.finished; }
    // Names of the files deleted, in order.
    QList<QByteArray> deletedFiles() const { return m_deleted; }

    // The live route. How the setup message is answered, and a hook for every later message
    // (also called for the setup itself after the reply).
    void setLiveSetup(LiveSetup mode, const QString& refusal = QStringLiteral("model not allowed"));
    using LiveHook = std::function<void(LiveConnection& connection, const QJsonObject& message)>;
    void onLiveMessage(LiveHook hook) { m_liveHook = std::move(hook); }
    // Messages received on the live route, in order, across connections.
    QList<QJsonObject> liveMessages() const { return m_liveMessages; }
    // Headers and path of the last live handshake.
    QByteArray liveHandshakeHeader(const QByteArray& name) const;
    QUrl liveHandshakeUrl() const { return m_liveUrl; }
    LiveConnection* liveConnection() const
    {
        return m_live.empty() ? nullptr : m_live.back().get();
    }
    int liveConnections() const { return m_liveCount; }

    class LiveConnection
    {
    public:
        explicit LiveConnection(QWebSocket* socket)
            : m_socket(socket)
        {
        }
        void send(const QJsonObject& message);
        void sendRaw(const QByteArray& message);
        void sendPartial(const QString& text);
        void sendFinal(const QString& text);
        void sendTurnComplete();
        void sendGoAway();
        void sendError(const QString& message);
        // Drops the TCP connection without a close handshake.
        void drop();
        void close();
        bool isOpen() const;

    private:
        QPointer<QWebSocket> m_socket;
    };

private:
    void onReadyRead(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Request& request);
    void writeAnswer(QPointer<QTcpSocket> socket, const Answer& answer);
    void onLiveConnection();
    bool answerFiles(const Request& request, Answer& answer);

    QTcpServer* m_http = nullptr;
    QWebSocketServer* m_ws = nullptr;
    std::map<QTcpSocket*, QByteArray> m_buffers;
    std::map<QByteArray, std::deque<Answer>> m_answers;
    QList<Request> m_requests;
    QByteArray m_allReceived;
    int m_echoStatus = 0;
    Responder m_responder;
    int m_outstanding = 0;
    int m_maxOutstanding = 0;

    struct Upload
    {
        bool on = false;
        FileService service;
        int session = 0;
        int chunks = 0;
        QByteArray received;
        QByteArray finished;
        int polls = 0;
    } m_upload;
    QList<QByteArray> m_deleted;

    LiveSetup m_liveSetup = LiveSetup::confirm;
    QString m_refusal;
    LiveHook m_liveHook;
    QList<QJsonObject> m_liveMessages;
    QHash<QByteArray, QByteArray> m_liveHeaders;
    QUrl m_liveUrl;
    // Every connection stays until the server goes, so that a late message on an old one is safe.
    std::vector<std::unique_ptr<LiveConnection>> m_live;
    int m_liveCount = 0;
};

} // namespace lumavert::test
