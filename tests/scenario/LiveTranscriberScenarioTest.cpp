#include "core/cloud/PCMRing.h"
#include "core/dictation/LiveTranscriber.h"
#include "tests/scenario/DictationScenario.h"
#include "tests/support/FakeLiveTransport.h"

#include <QJsonObject>

namespace lumavert::test {
namespace {

// The coordinator with the real live transcriber and session, over an in-memory live transport
// whose server confirms the setup and answers the end of speech with a final text.
class RealLiveScenario : public DictationScenario
{
protected:
    void SetUp() override
    {
        DictationScenario::SetUp();
        transport = std::make_shared<FakeLiveTransport>();
        transport->onSend = [this](const QJsonObject& message) {
            if (message.contains(QStringLiteral("setup")))
                transport->push(
                    QJsonObject { { QStringLiteral("setupComplete"), QJsonObject {} } });
            if (message.value(QStringLiteral("realtimeInput"))
                    .toObject()
                    .contains(QStringLiteral("activityEnd"))) {
                transport->pushFinal(QStringLiteral("see you at noon"));
                transport->pushTurnComplete();
            }
        };
        liveFactory = [this]() -> std::shared_ptr<LiveTranscribing> {
            auto session = std::make_unique<LiveTranscriptionSession>(transport,
                LiveSetup { QStringLiteral("live-model"), false, {} },
                std::make_shared<PCMRing>(30.0), clock);
            return std::make_shared<LiveTranscriber>(
                std::move(session), [] { return QList<ReplacementEngine::Rule> {}; },
                QStringLiteral("live-model"), LiveStats());
        };
    }

    // Lets fake time pass in 10 ms steps, with the event loop turning in between.
    void pass(qint64 ms)
    {
        for (qint64 passed = 0; passed < ms; passed += 10)
            advance(std::chrono::milliseconds(10));
    }

    std::shared_ptr<FakeLiveTransport> transport;
};

TEST_F(RealLiveScenario, TheStreamedTextIsTypedOnlyWhenTheSocketTookEveryRecordedByte)
{
    struct Case
    {
        const char* name;
        int missingBytes;
        QString typed;
        bool uploaded;
    };
    const Case cases[] = {
        { "every byte", 0, QStringLiteral("see you at noon"), false },
        { "two bytes short", 2, QStringLiteral("Uploaded."), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshDefaults();
        SetUp();
        transcription->script.push_back(FakeTranscriptionService::success(
            QStringLiteral("uploaded"), QStringLiteral("Uploaded.")));
        make();
        const QString folder = press();
        ASSERT_TRUE(coordinator->liveActiveForSession());
        // 2 s of 16 kHz mono, 16-bit: what the take says was written.
        const int bytes = int(nextStop.framesWritten * 2) - c.missingBytes;
        for (int sent = 0; sent < bytes; sent += 3200)
            engine().pcm(QByteArray(std::min(3200, bytes - sent), 'x'));
        pass(100);
        transport->pushPartial(QStringLiteral("see you"));
        pass(20);
        EXPECT_EQ(coordinator->partialTranscript(), QStringLiteral("see you"));
        EXPECT_EQ(transport->sentAudio().size(), bytes);

        release();
        for (int step = 0; step < 300 && inserter->calls.empty(); ++step)
            pass(10);

        ASSERT_EQ(inserter->calls.size(), 1u);
        EXPECT_EQ(inserter->calls[0].text, c.typed);
        EXPECT_EQ(transcription->calls.size(), c.uploaded ? 1u : 0u);
        const auto meta = record(folder);
        ASSERT_TRUE(meta.has_value());
        EXPECT_EQ(meta->modelID,
            std::optional(
                c.uploaded ? QStringLiteral("fake-model") : QStringLiteral("live-model")));
        // The stream is in the record of what left the computer, whichever text won.
        ASSERT_TRUE(meta->sent.has_value());
        EXPECT_FALSE(meta->sent->items.empty());
        const LiveStats stats;
        EXPECT_EQ(stats.successes(), c.uploaded ? 0 : 1);
        EXPECT_EQ(stats.attempts(), 1);
        EXPECT_EQ(transport->closeCount(), 1);
        coordinator.reset();
        settle();
    }
}

TEST_F(RealLiveScenario, ACancelledRecordingKeepsWhatItStreamedWhenTheNextOneStartsFirst)
{
    // Long enough to be kept; its microphone takes its time to stop. The stream was noted as
    // sent and is still waiting for the server's set-up answer when the user cancels.
    nextStop = speechTake(12.0);
    holdStops = true;
    transport->onSend = [](const QJsonObject&) {};
    make();
    const QString cancelledFolder = press();
    ASSERT_TRUE(coordinator->liveActiveForSession());
    coordinator->handle(HotkeyIntent::cancel);
    const std::shared_ptr<FakeCaptureEngine> stopping = engines.back();
    ASSERT_TRUE(stopping->hasHeldStop());

    holdStops = false;
    liveFactory = [] { return std::shared_ptr<LiveTranscribing>(); };
    const QString nextFolder = press();
    ASSERT_NE(nextFolder, cancelledFolder);
    stopping->releaseStop();
    pass(100);

    const auto meta = record(cancelledFolder);
    ASSERT_TRUE(meta.has_value());
    EXPECT_EQ(meta->status, SessionMeta::Status::cancelled);
    ASSERT_TRUE(meta->sent.has_value());
    EXPECT_FALSE(meta->sent->items.empty());
}

} // namespace
} // namespace lumavert::test
