#pragma once

#include "app/ask/AgentDecider.h"
#include "app/ask/AskPanel.h"
#include "app/ask/GoThereController.h"
#include "app/ask/LocalAskAnswering.h"
#include "core/cloud/GeminiClient.h"
#include "core/history/SendLedger.h"
#include "platform/fake/FakeClock.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <deque>
#include <optional>
#include <vector>

namespace lumavert::test {

// Each fake answers a second after it is asked (on the fake clock) and records what it was
// given, as the real services would, into the send scope.
inline constexpr std::chrono::milliseconds fakeAnswerTime { 1000 };

class FakeDecider final : public AgentDecider
{
public:
    explicit FakeDecider(FakeClock& clock)
        : m_clock(clock)
    {
    }
    struct Call
    {
        QString question;
        std::optional<QString> conversation;
        std::optional<QString> screen;
        std::optional<SendContext> context;
    };
    std::deque<std::optional<AgentDecision>> decisions;
    std::vector<Call> calls;

    QCoro::Task<std::optional<AgentDecision>> decide(QString question,
        std::optional<QString> conversation, std::optional<QString> screen, SendScope send,
        CancelToken cancel) override
    {
        calls.push_back({ question, conversation, screen, send.context });
        SendLedger::note(send, QStringLiteral("gemini.test"), QStringLiteral("decide"));
        std::optional<AgentDecision> decision;
        if (!decisions.empty()) {
            decision = decisions.front();
            decisions.pop_front();
        }
        if (!co_await m_clock.sleep(fakeAnswerTime, cancel))
            co_return std::nullopt;
        co_return decision;
    }

private:
    FakeClock& m_clock;
};

class FakeNotes final : public LocalAskAnswering
{
public:
    explicit FakeNotes(FakeClock& clock)
        : m_clock(clock)
    {
    }
    struct Call
    {
        QString question;
        QSet<LocalAsk::Kind> kinds;
        std::optional<LocalAsk::Plan> plan;
        bool answerWhenEmpty = false;
        std::optional<QString> conversation;
    };
    std::deque<Result> results;
    std::vector<Call> calls;

    QCoro::Task<Result> answer(QString question, QSet<LocalAsk::Kind> kinds,
        std::optional<LocalAsk::Plan> plan, bool answerWhenEmpty,
        std::optional<QString> conversation, SendScope send, CancelToken cancel) override
    {
        calls.push_back({ question, kinds, plan, answerWhenEmpty, conversation });
        SendLedger::note(send, QStringLiteral("gemini.test"), QStringLiteral("notes"));
        Result result = std::optional<AskAnswer>();
        if (!results.empty()) {
            result = results.front();
            results.pop_front();
        }
        if (!co_await m_clock.sleep(fakeAnswerTime, cancel))
            co_return tl::unexpected(GeminiClient::Failure::cancelled());
        co_return result;
    }

private:
    FakeClock& m_clock;
};

// The Gemini client with its web-answer request scripted.
class FakeGemini final : public GeminiClient
{
public:
    explicit FakeGemini(FakeClock& clock)
        : GeminiClient([] { return std::optional(SecretBytes("key")); }, clock)
        , m_clock(clock)
    {
    }
    std::deque<Result<QByteArray>> replies;
    std::vector<QJsonObject> bodies;

    QCoro::Task<Result<QByteArray>> ask(
        QJsonObject body, QString model, QUrl, double, Call call = {}) override
    {
        bodies.push_back(body);
        SendLedger::note(call.send, QStringLiteral("gemini.test"), model);
        Result<QByteArray> reply = answer(QStringLiteral("From the web."));
        if (!replies.empty()) {
            reply = replies.front();
            replies.pop_front();
        }
        if (!co_await m_clock.sleep(fakeAnswerTime, call.cancel))
            co_return tl::unexpected(Failure::cancelled());
        co_return reply;
    }

    static QByteArray answer(const QString& text, bool searched = false)
    {
        QJsonObject candidate { { "finishReason", "STOP" },
            { "content",
                QJsonObject { { "parts", QJsonArray { QJsonObject { { "text", text } } } } } } };
        if (searched)
            candidate.insert("groundingMetadata",
                QJsonObject { { "webSearchQueries", QJsonArray { "weather" } } });
        return QJsonDocument(QJsonObject { { "candidates", QJsonArray { candidate } } })
            .toJson(QJsonDocument::Compact);
    }

private:
    FakeClock& m_clock;
};

class FakeSender final : public GoThereController
{
public:
    explicit FakeSender(FakeClock& clock)
        : m_clock(clock)
    {
    }
    std::deque<std::optional<QString>> results;
    std::vector<Prepared> sent;

    QCoro::Task<std::optional<QString>> send(Prepared message) override
    {
        sent.push_back(message);
        std::optional<QString> result;
        if (!results.empty()) {
            result = results.front();
            results.pop_front();
        }
        co_await m_clock.sleep(fakeAnswerTime);
        co_return result;
    }

private:
    FakeClock& m_clock;
};

class FakePanel final : public AskPanel
{
public:
    bool visible = false;
    int shows = 0;
    int hides = 0;
    int ordersOut = 0;
    int ordersFront = 0;
    int attaches = 0;
    int detaches = 0;
    int keys = 0;

    bool isVisible() const override { return visible; }
    void show() override
    {
        ++shows;
        visible = true;
    }
    void hide() override
    {
        ++hides;
        visible = false;
    }
    void orderOut() override
    {
        ++ordersOut;
        visible = false;
    }
    void orderFront() override
    {
        ++ordersFront;
        visible = true;
    }
    void attachToAppWindow() override { ++attaches; }
    void detachFromHost() override { ++detaches; }
    void makeKey() override { ++keys; }
};

} // namespace lumavert::test
