#pragma once

#include "core/cloud/GeminiClient.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/FakeGeminiServer.h"
#include "tests/support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkProxy>

#include <gtest/gtest.h>

#include <mutex>

namespace lumavert {

inline void PrintTo(const TranscriptionError& error, std::ostream* out)
{
    *out << error.caseName().toStdString() << "(" << error.message().toStdString()
         << error.model().toStdString()
         << (error.detail() ? ", " + error.detail()->toStdString() : std::string()) << ")";
}

inline void PrintTo(const GeminiClient::Failure& failure, std::ostream* out)
{
    if (failure.isCancelled())
        *out << "cancelled";
    else
        PrintTo(*failure.error, out);
}

} // namespace lumavert

namespace lumavert::test {

inline const QString kTestKey = QStringLiteral("AIzaTEST-key-0123456789-SECRET");

// Collects every log line written while it lives, with every category switched on.
class LogCapture
{
public:
    LogCapture()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("ai.lumavert.*=true"));
        std::lock_guard lock(mutex());
        lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QString all() const
    {
        std::lock_guard lock(mutex());
        return lines().join(QLatin1Char('\n'));
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        std::lock_guard lock(mutex());
        lines().append(message);
    }
    QtMessageHandler m_previous = nullptr;
};

// A client on a fake clock talking to a fake server, with no proxy in between.
class GeminiFixture : public ::testing::Test
{
protected:
    GeminiFixture()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        client = std::make_unique<GeminiClient>(
            [] { return std::optional(SecretBytes::fromUtf16(kTestKey)); }, clock);
    }

    FakeClock clock;
    FakeGeminiServer server;
    std::unique_ptr<GeminiClient> client;
};

// A coroutine started now whose result a test collects later, turning the event loop (and the
// fake clock) in between.
template<typename T> class Running
{
public:
    explicit Running(QCoro::Task<T>&& task)
        : m_result(std::make_shared<std::optional<T>>())
    {
        m_task
            = [](QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<void> {
            out->emplace(co_await task);
        }(std::move(task), m_result);
    }
    bool done() const { return m_result->has_value(); }
    // Turns the event loop until the result is there, however long a loaded machine takes: a
    // cap on real time fails slow work that is right. A task that never ends is left to the
    // test's own time-out.
    T result()
    {
        spinUntil([this] { return done(); }, -1);
        return std::move(**m_result);
    }

private:
    std::shared_ptr<std::optional<T>> m_result;
    QCoro::Task<void> m_task;
};

inline QByteArray interactionAnswer(const QString& text)
{
    const QJsonObject content { { QStringLiteral("type"), QStringLiteral("text") },
        { QStringLiteral("text"), text } };
    const QJsonObject step { { QStringLiteral("type"), QStringLiteral("model_output") },
        { QStringLiteral("content"), QJsonArray { content } } };
    const QJsonObject answer { { QStringLiteral("status"), QStringLiteral("completed") },
        { QStringLiteral("steps"), QJsonArray { step } } };
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

inline QByteArray generateAnswer(
    const QString& text, const QString& finish = QStringLiteral("STOP"))
{
    const QJsonObject answer { { QStringLiteral("candidates"),
        QJsonArray { QJsonObject { { QStringLiteral("finishReason"), finish },
            { QStringLiteral("content"),
                QJsonObject { { QStringLiteral("parts"),
                    QJsonArray { QJsonObject { { QStringLiteral("text"), text } } } } } } } } } };
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

} // namespace lumavert::test
