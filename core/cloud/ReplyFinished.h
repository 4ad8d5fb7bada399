#pragma once

#include <QNetworkReply>
#include <QObject>

#include <coroutine>
#include <memory>

namespace lumavert {

// Awaits a reply's end. The awaiting coroutine resumes inside the reply's finished signal, so that
// a reply aborted while its manager goes away still answers (a queued resumption would die with
// the reply).
class ReplyFinished
{
public:
    explicit ReplyFinished(QNetworkReply* reply)
        : m_reply(reply)
    {
    }
    bool await_ready() const noexcept { return m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection
            = QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [waiting, connection] {
                  QObject::disconnect(*connection);
                  waiting.resume();
              });
    }
    void await_resume() const noexcept { }

private:
    QNetworkReply* m_reply;
};

} // namespace lumavert
