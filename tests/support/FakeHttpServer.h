#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <deque>
#include <functional>
#include <map>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace lumavert::test {

// A plain HTTP/1.1 server on 127.0.0.1 (a random port) that answers from scripted queues per
// path, or from a rule a test installs, and records every request. Clients must use no proxy.
class FakeHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Never answer: the connection stays open and silent until the client gives up.
        bool silent = false;
        // Close the connection instead of answering. The client's network stack may send the
        // request once more on a new connection.
        bool drop = false;
        // Send the head and part of the body, then close the connection.
        bool truncate = false;

        static Answer json(int status, const QJsonObject& object);
        static Answer raw(int status, const QByteArray& body,
            const QByteArray& type = QByteArrayLiteral("text/plain"));
        static Answer never();
        static Answer dropped();
        // A 200 whose body stops halfway: the client gets no usable answer.
        static Answer truncated();
    };

    struct Request
    {
        QByteArray method;
        // As sent, without the query.
        QByteArray path;
        QByteArray query;
        QHash<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
        bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
        QJsonObject json() const;
    };

    // Asked first for every request; nothing lets the path's queue answer.
    using Rule = std::function<std::optional<Answer>(const Request&)>;

    FakeHttpServer();
    ~FakeHttpServer() override;

    // "http://127.0.0.1:<port>"
    QUrl endpoint() const;
    // A request to a path whose queue is empty gets a 599.
    void enqueue(const QByteArray& path, const Answer& answer);
    void setRule(Rule rule) { m_rule = std::move(rule); }

    QList<Request> requests() const { return m_requests; }
    QList<Request> requests(const QByteArray& path) const;
    // Every byte received, for checks that something never travelled.
    QByteArray allReceived() const { return m_allReceived; }
    // Closes the listening socket: later connections are refused.
    void stopListening();

private:
    void onReadyRead(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Request& request);

    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    std::map<QTcpSocket*, QByteArray> m_buffers;
    std::map<QByteArray, std::deque<Answer>> m_answers;
    Rule m_rule;
    QList<Request> m_requests;
    QByteArray m_allReceived;
};

} // namespace lumavert::test
