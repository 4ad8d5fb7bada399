#include "core/dictation/LiveTranscriber.h"

#include "core/cloud/PCMRing.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/FakeLiveTransport.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

using namespace lumavert;
using namespace lumavert::test;

namespace {

// Runs a task to its end while fake time passes in small steps.
template<typename T> class Driven
{
public:
    explicit Driven(QCoro::Task<T>&& task)
        : m_out(std::make_shared<std::optional<T>>())
    {
        m_task = run(std::move(task), m_out);
    }
    bool done() const { return m_out->has_value(); }
    T take() { return std::move(**m_out); }

private:
    static QCoro::Task<void> run(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out)
    {
        out->emplace(co_await task);
    }
    std::shared_ptr<std::optional<T>> m_out;
    QCoro::Task<void> m_task;
};

QString fallbackKey(LiveStats::Fallback fallback)
{
    return QStringLiteral("liveFallback_") + LiveStats::rawValue(fallback);
}

} // namespace

// A transcriber over a real live session on an in-memory transport and a fake clock.
class LiveTranscriberTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        freshDefaults();
        transport = std::make_shared<FakeLiveTransport>();
        transport->onSend = [this](const QJsonObject& message) {
            if (message.contains(QStringLiteral("setup"))) {
                if (refuseSetup)
                    transport->push(QJsonObject { { QStringLiteral("error"),
                        QJsonObject {
                            { QStringLiteral("message"), QStringLiteral("bad key") } } } });
                else
                    transport->push(
                        QJsonObject { { QStringLiteral("setupComplete"), QJsonObject {} } });
            }
            const bool end = message.value(QStringLiteral("realtimeInput"))
                                 .toObject()
                                 .contains(QStringLiteral("activityEnd"));
            if (end && !finalText.isNull()) {
                transport->pushFinal(finalText);
                transport->pushTurnComplete();
            }
        };
        auto session = std::make_unique<LiveTranscriptionSession>(transport,
            LiveSetup { QStringLiteral("live-model"), false, {} }, std::make_shared<PCMRing>(64),
            clock);
        transcriber = std::make_unique<LiveTranscriber>(
            std::move(session), [this] { return rules; }, QStringLiteral("live-model"),
            LiveStats(UserDefaults::standard(), [] { return QDateTime::currentDateTimeUtc(); }));
    }

    void TearDown() override
    {
        transcriber.reset();
        QCoreApplication::processEvents();
    }

    void pass(qint64 ms)
    {
        const qint64 until = clock.monotonicMs() + ms;
        while (clock.monotonicMs() < until) {
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            clock.advance(
                std::chrono::milliseconds(std::min<qint64>(10, until - clock.monotonicMs())));
        }
        QCoreApplication::processEvents();
    }

    template<typename T> T drive(QCoro::Task<T>&& task)
    {
        Driven<T> running(std::move(task));
        const qint64 until = clock.monotonicMs() + 20000;
        while (!running.done() && clock.monotonicMs() < until)
            pass(10);
        EXPECT_TRUE(running.done()) << "the task did not end within 20 s of fake time";
        return running.done() ? running.take() : T {};
    }

    tl::expected<void, QString> begin() { return drive(transcriber->begin({}, SendScope())); }

    std::optional<TranscriptionResult> finish(qint64 framesWritten)
    {
        return drive(transcriber->finish(6, framesWritten));
    }

    LiveStats stats() const { return LiveStats(UserDefaults::standard()); }
    qint64 fallbacks(LiveStats::Fallback fallback) const
    {
        return UserDefaults::standard()->integer(fallbackKey(fallback)).value_or(0);
    }

    FakeClock clock;
    std::shared_ptr<FakeLiveTransport> transport;
    std::unique_ptr<LiveTranscriber> transcriber;
    QList<ReplacementEngine::Rule> rules;
    bool refuseSetup = false;
    // What the server answers after the end of speech; a null text answers nothing.
    QString finalText = QStringLiteral("hello there");
};

struct ByteCase
{
    const char* name;
    int bytesSent;
    qint64 framesWritten;
    bool accepted;
};

class LiveTranscriberBytes : public LiveTranscriberTest,
                             public ::testing::WithParamInterface<ByteCase>
{
};

TEST_P(LiveTranscriberBytes, AcceptsTheTextOnlyWhenTheSocketTookEveryRecordedByte)
{
    const ByteCase& c = GetParam();
    ASSERT_TRUE(begin());
    if (c.bytesSent > 0)
        transcriber->enqueue(QByteArray(c.bytesSent, 'p'));
    pass(50);

    const std::optional<TranscriptionResult> result = finish(c.framesWritten);

    EXPECT_EQ(transport->sentAudio().size(), c.bytesSent);
    EXPECT_EQ(stats().attempts(), 1);
    if (c.accepted) {
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->rawTranscript, QStringLiteral("hello there"));
        EXPECT_EQ(result->modelID, QStringLiteral("live-model"));
        EXPECT_FALSE(result->intent.has_value());
        EXPECT_EQ(stats().successes(), 1);
        EXPECT_EQ(fallbacks(LiveStats::Fallback::truncated), 0);
    } else {
        EXPECT_FALSE(result.has_value());
        EXPECT_EQ(stats().successes(), 0);
        EXPECT_EQ(fallbacks(LiveStats::Fallback::truncated), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, LiveTranscriberBytes,
    ::testing::Values(ByteCase { "everyByte", 3200, 1600, true },
        ByteCase { "oneByteShort", 3199, 1600, false },
        ByteCase { "oneSampleMoreRecorded", 3200, 1601, false },
        ByteCase { "nothingRecordedNothingSent", 0, 0, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveTranscriberTest, AppliesTheRulesInForceWhenTheTextIsAccepted)
{
    rules = { { QStringLiteral("there"), QStringLiteral("then") } };
    ASSERT_TRUE(begin());
    transcriber->enqueue(QByteArray(320, 'p'));
    pass(50);
    // The user edits the dictionary while still speaking.
    rules = { { QStringLiteral("hello"), QStringLiteral("Hallo") } };

    const auto result = finish(160);

    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->rawTranscript, QStringLiteral("hello there"));
    EXPECT_EQ(result->cleanedTranscript, QStringLiteral("Hallo there"));
}

TEST_F(LiveTranscriberTest, ARefusedSetupReachesTheCallerAndCountsOnceAsNeverOpened)
{
    refuseSetup = true;
    const auto opened = begin();

    ASSERT_FALSE(opened.has_value());
    EXPECT_TRUE(opened.error().contains(QStringLiteral("bad key"))) << opened.error().toStdString();
    EXPECT_EQ(stats().attempts(), 1);
    EXPECT_EQ(fallbacks(LiveStats::Fallback::neverOpened), 1);
    EXPECT_EQ(stats().successes(), 0);
}

TEST_F(LiveTranscriberTest, AnUnusableSessionIsCountedByItsReason)
{
    finalText = QString();
    ASSERT_TRUE(begin());
    transcriber->enqueue(QByteArray(320, 'p'));
    pass(50);

    EXPECT_FALSE(finish(160).has_value());

    EXPECT_EQ(stats().attempts(), 1);
    EXPECT_EQ(fallbacks(LiveStats::Fallback::turnIncomplete), 1);
    EXPECT_EQ(fallbacks(LiveStats::Fallback::truncated), 0);
}

TEST_F(LiveTranscriberTest, PartialsReachTheHandlerUntilItIsRemoved)
{
    QStringList seen;
    transcriber->setPartialHandler([&](const QString& text) { seen << text; });
    ASSERT_TRUE(begin());
    transport->pushPartial(QStringLiteral("hel"));
    pass(30);
    transcriber->setPartialHandler({});
    transport->pushPartial(QStringLiteral("hello"));
    pass(30);

    EXPECT_EQ(seen, QStringList { QStringLiteral("hel") });
}

TEST_F(LiveTranscriberTest, AbortingTwiceClosesTheTransportOnce)
{
    ASSERT_TRUE(begin());
    QCoro::waitFor(transcriber->abort());
    QCoro::waitFor(transcriber->abort());
    transcriber.reset();

    EXPECT_TRUE(transport->isClosed());
    EXPECT_EQ(transport->closeCount(), 1);
}

TEST_F(LiveTranscriberTest, TheLastReleaseOnTheCaptureThreadClosesTheSessionOnItsOwnThread)
{
    ASSERT_TRUE(begin());
    std::shared_ptr<LiveTranscribing> held(std::move(transcriber));
    std::thread capture([held = std::move(held)]() mutable {
        held->enqueue(QByteArray(32, 'p'));
        held.reset();
    });
    capture.join();
    EXPECT_EQ(transport->closeCount(), 0) << "closed off its thread";

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    EXPECT_EQ(transport->closeCount(), 1);
}
