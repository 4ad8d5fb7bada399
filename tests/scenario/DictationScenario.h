#pragma once

#include "core/dictation/DictationCoordinator.h"
#include "core/foundation/FileLayout.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/FakeCaptureEngine.h"
#include "tests/support/FakeInserter.h"
#include "tests/support/FakeLiveSession.h"
#include "tests/support/FakeTranscriptionService.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lumavert::test {

// One coordinator over fakes: a fake clock, a fresh fake capture engine per session, an optional
// fake live session, a scripted transcription service and a recording inserter. Sessions are
// written into the test's private data folder and read back from disk.
class DictationScenario : public ::testing::Test
{
protected:
    void SetUp() override
    {
        freshDefaults();
        transcription = std::make_shared<FakeTranscriptionService>();
        inserter = std::make_shared<FakeInserter>();
        nextStop = speechTake(2.0);
    }

    void TearDown() override
    {
        coordinator.reset();
        settle();
    }

    // Builds the coordinator; tests change `services` or the fakes' scripts first.
    DictationCoordinator& make()
    {
        DictationCoordinator::Services services;
        services.audioFactory = [this] {
            auto engine = std::make_shared<FakeCaptureEngine>();
            engine->stopResult = nextStop;
            engine->holdStop = holdStops;
            engines.push_back(engine);
            return engine;
        };
        services.transcription = transcription;
        services.insertion = inserter;
        services.contextProvider = [this] { return context; };
        services.clock = &clock;
        services.noiseHandlingEnabled = [this] { return noiseHandling; };
        services.secureInputActive = [] { return false; };
        services.makeLiveSession = [this]() -> std::shared_ptr<LiveTranscribing> {
            if (liveFactory)
                return liveFactory();
            if (!liveEnabled)
                return nullptr;
            live = std::make_shared<FakeLiveSession>();
            live->finalResult = liveResult;
            live->openError = liveOpenError;
            return live;
        };
        services.selectedText = [this] { return selection; };
        services.finish = finish;
        services.snippets = [this] { return snippets; };
        services.snippetModel = snippetModel;
        services.agentCommand = agentCommand;
        services.chatLanguage = chatLanguage;
        services.onDeviceTranscribe = onDeviceTranscribe;
        services.workspaceHints = workspaceHints;
        services.styleSample = styleSample;
        services.finishingDeadline = [](int n) { return std::min(n / 150.0 + 4.0, 20.0); };
        coordinator = std::make_unique<DictationCoordinator>(std::move(services));
        coordinator->onSessionDiscard = [this](const QUuid& id) { discarded.push_back(id); };
        QObject::connect(coordinator.get(), &DictationCoordinator::stateChanged,
            [this] { states.push_back(coordinator->stateDescription()); });
        return *coordinator;
    }

    // Lets queued hops to the main thread run.
    static void settle()
    {
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    // Key down, and the engine start that follows it.
    QString press()
    {
        EXPECT_TRUE(coordinator->handle(HotkeyIntent::begin));
        const QString folder = coordinator->activeSessionFolder().value_or(QString());
        settle();
        return folder;
    }

    void release()
    {
        coordinator->handle(HotkeyIntent::finalize);
        settle();
    }

    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        settle();
    }

    FakeCaptureEngine& engine() { return *engines.back(); }

    static std::optional<SessionMeta> record(const QString& folder)
    {
        return SessionMeta::read(folder);
    }
    static bool exists(const QString& folder) { return QDir(folder).exists(); }

    // A take with speech in it: loud and quiet buffers alternating, 100 ms each.
    static AudioCaptureResult speechTake(double seconds)
    {
        AudioCaptureResult take;
        take.durationSeconds = seconds;
        take.framesWritten = qint64(seconds * 16000);
        take.peakLevel = 0.7f;
        take.writtenPeakLevel = 0.7f;
        take.peakIsTrustworthy = true;
        const int buffers = std::max(1, int(seconds * 10));
        for (int i = 0; i < buffers; ++i)
            take.levels.push_back(i % 2 ? 0.05f : 0.6f);
        return take;
    }

    // A take of room noise only: every buffer at the same low level.
    static AudioCaptureResult quietTake(double seconds)
    {
        AudioCaptureResult take = speechTake(seconds);
        take.peakLevel = 0.02f;
        take.writtenPeakLevel = 0.02f;
        std::fill(take.levels.begin(), take.levels.end(), 0.02f);
        return take;
    }

    FakeClock clock;
    std::shared_ptr<FakeTranscriptionService> transcription;
    std::shared_ptr<FakeInserter> inserter;
    std::vector<std::shared_ptr<FakeCaptureEngine>> engines;
    std::shared_ptr<FakeLiveSession> live;
    bool liveEnabled = false;
    std::optional<TranscriptionResult> liveResult;
    std::optional<QString> liveOpenError;
    // Makes the live session instead of the scripted fake, when set.
    std::function<std::shared_ptr<LiveTranscribing>()> liveFactory;
    bool holdStops = false;
    bool noiseHandling = false;
    AudioCaptureResult nextStop;
    DictationContext context;
    // The target's selection as read at key-up.
    std::optional<QString> selection;
    std::function<QCoro::Task<FinishResult>(QString, FinishingPlan, DictationContext, SendScope)>
        finish;
    QList<Snippet> snippets;
    decltype(DictationCoordinator::Services::snippetModel) snippetModel;
    decltype(DictationCoordinator::Services::agentCommand) agentCommand;
    decltype(DictationCoordinator::Services::chatLanguage) chatLanguage;
    decltype(DictationCoordinator::Services::onDeviceTranscribe) onDeviceTranscribe;
    decltype(DictationCoordinator::Services::workspaceHints) workspaceHints;
    decltype(DictationCoordinator::Services::styleSample) styleSample;
    std::unique_ptr<DictationCoordinator> coordinator;
    std::vector<QString> states;
    std::vector<QUuid> discarded;
};

} // namespace lumavert::test
