#pragma once

#include "core/dictation/DictationCoordinator.h"
#include "core/dictation/StoredDictationSettings.h"
#include "core/foundation/FileLayout.h"
#include "core/history/SessionMetaWriter.h"
#include "core/input/SecureInput.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/FakeCaptureEngine.h"
#include "tests/support/FakeInserter.h"
#include "tests/support/FakeLiveSession.h"
#include "tests/support/FakeTranscriptionService.h"
#include "tests/support/PrivateDataFolder.h"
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
    class ScenarioServices;

    void SetUp() override
    {
        // The process's data folder holds what earlier tests left: a dictation one kept for the
        // retry queue would be sent again by the next test's queue.
        ASSERT_TRUE(m_dataFolder.isValid());
        freshDefaults();
        transcription = std::make_shared<FakeTranscriptionService>();
        inserter = std::make_shared<FakeInserter>();
        nextStop = speechTake(2.0);
    }

    void TearDown() override
    {
        coordinator.reset();
        settle();
        // Records still on their way land before the folder goes.
        SessionMetaWriter::shared().waitForIdle();
    }

    // Builds the coordinator over the fixture; tests change the fakes' scripts first. The
    // scripted answers are taken as they stand now, the plain values are read when asked for.
    DictationCoordinator& make()
    {
        auto services = std::make_shared<ScenarioServices>(*this);
        DictationCoordinator::Services wired;
        wired.capture = services;
        wired.transcription = services;
        wired.finishing = services;
        wired.snippets = services;
        if (agentCommand)
            wired.agent = services;
        wired.context = services;
        wired.insertion = inserter;
        wired.settings = services;
        wired.clock = &clock;
        coordinator = std::make_unique<DictationCoordinator>(std::move(wired));
        QObject::connect(coordinator.get(), &DictationCoordinator::sessionDiscarded,
            [this](const QUuid& id) { discarded.push_back(id); });
        QObject::connect(coordinator.get(), &DictationCoordinator::stateChanged,
            [this] { states.push_back(coordinator->stateDescription()); });
        landings.clear();
        QObject::connect(coordinator.get(), &DictationCoordinator::landed,
            [this](const DictationLanding& landed) { landings.push_back(landed); });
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

    // First, so that it goes last.
    PrivateDataFolder m_dataFolder;
    FakeClock clock;
    std::shared_ptr<FakeTranscriptionService> transcription;
    // A real upload service in place of the script, for tests that drive the real client.
    std::shared_ptr<TranscriptionServicing> upload;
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
    // What the next engine's start answers; none: it starts.
    std::optional<CaptureStartError> nextStartError;
    DictationContext context;
    // At each read of the context: how often the newest engine had started.
    std::vector<int> enginesStartedAtContextRead;
    // The target's selection as read at key-up.
    std::optional<QString> selection;
    // At each read of the selection: how often the newest engine had been asked to stop.
    std::vector<int> engineStopsAtSelectionRead;
    std::function<QCoro::Task<FinishResult>(QString, FinishingPlan, DictationContext, SendScope)>
        finish;
    QList<Snippet> snippets;
    std::function<QCoro::Task<std::optional<QString>>(QString, QString, SendScope)> snippetModel;
    std::function<QCoro::Task<AgentOutcome>(
        QString, DictationContext, QString, SendScope, CancelToken)>
        agentCommand;
    std::function<std::optional<SharedTask<ChatLanguage::Verdict>>(const DictationContext&)>
        chatLanguage;
    std::function<QCoro::Task<std::optional<OnDeviceTranscript>>(QString)> onDeviceTranscribe;
    std::function<std::optional<SharedTask<QStringList>>(const DictationContext&)> workspaceHints;
    std::function<std::optional<SharedTask<QStringList>>(const DictationContext&)> styleSample;
    // The on-device speech detector; none detects nothing.
    std::function<QCoro::Task<std::optional<double>>(QString)> speechLikelihood;
    bool matchChatLanguage = false;
    std::unique_ptr<DictationCoordinator> coordinator;
    std::vector<QString> states;
    std::vector<QUuid> discarded;
    // What each dictation of the coordinator made last told when it landed.
    std::vector<DictationLanding> landings;

    // The last landing; an empty one before the first.
    const DictationLanding& landing() const
    {
        static const DictationLanding none;
        return landings.empty() ? none : landings.back();
    }

    // Every service of the coordinator, answered from the fixture.
    class ScenarioServices final : public DictationCapture,
                                   public DictationTranscription,
                                   public DictationFinishing,
                                   public DictationSnippets,
                                   public DictationAgent,
                                   public DictationContextSource,
                                   public StoredDictationSettings
    {
    public:
        explicit ScenarioServices(DictationScenario& scenario)
            : m_scenario(scenario)
            , m_finish(scenario.finish)
            , m_snippetModel(scenario.snippetModel)
            , m_agentCommand(scenario.agentCommand)
            , m_chatLanguage(scenario.chatLanguage)
            , m_onDeviceTranscribe(scenario.onDeviceTranscribe)
            , m_workspaceHints(scenario.workspaceHints)
            , m_styleSample(scenario.styleSample)
        {
        }

        std::shared_ptr<AudioCapturing> makeEngine() override
        {
            auto engine = std::make_shared<FakeCaptureEngine>();
            engine->stopResult = m_scenario.nextStop;
            engine->holdStop = m_scenario.holdStops;
            engine->startError = m_scenario.nextStartError;
            m_scenario.engines.push_back(engine);
            return engine;
        }

        QCoro::Task<TranscriptionOutcome> transcribe(QString audioPath, double durationSeconds,
            DictationContext context, SendScope scope, CancelToken cancel) override
        {
            TranscriptionServicing& service = m_scenario.upload
                ? *m_scenario.upload
                : static_cast<TranscriptionServicing&>(*m_scenario.transcription);
            return service.transcribe(audioPath, durationSeconds, context, scope, cancel);
        }
        std::shared_ptr<LiveTranscribing> makeLiveSession() override
        {
            if (m_scenario.liveFactory)
                return m_scenario.liveFactory();
            if (!m_scenario.liveEnabled)
                return nullptr;
            m_scenario.live = std::make_shared<FakeLiveSession>();
            m_scenario.live->finalResult = m_scenario.liveResult;
            m_scenario.live->openError = m_scenario.liveOpenError;
            return m_scenario.live;
        }
        QCoro::Task<std::optional<OnDeviceTranscript>> transcribeOnDevice(QString path) override
        {
            if (!m_onDeviceTranscribe)
                return DictationTranscription::transcribeOnDevice(path);
            return m_onDeviceTranscribe(path);
        }
        bool detectsSpeech() const override { return bool(m_scenario.speechLikelihood); }
        QCoro::Task<std::optional<double>> speechLikelihood(QString path) override
        {
            return m_scenario.speechLikelihood(path);
        }

        QCoro::Task<FinishResult> finish(
            QString text, FinishingPlan plan, DictationContext context, SendScope scope) override
        {
            if (!m_finish)
                return finished(FinishResult::failed(QStringLiteral("no finisher")));
            return m_finish(text, plan, context, scope);
        }
        double finishingDeadline(int n) override { return std::min(n / 150.0 + 4.0, 20.0); }

        QList<Snippet> snippets() override { return m_scenario.snippets; }
        QCoro::Task<std::optional<QString>> snippetModel(
            QString question, QString spoken, SendScope scope) override
        {
            if (!m_snippetModel)
                return noAnswer();
            return m_snippetModel(question, spoken, scope);
        }

        QCoro::Task<AgentOutcome> agentCommand(QString spoken, DictationContext context,
            QString folder, SendScope scope, CancelToken stop) override
        {
            return m_agentCommand(spoken, context, folder, scope, stop);
        }

        DictationContext context() override
        {
            m_scenario.enginesStartedAtContextRead.push_back(
                m_scenario.engines.empty() ? 0 : m_scenario.engines.back()->startCalls);
            return m_scenario.context;
        }
        // As the application asks it.
        bool secureInputActive() override { return SecureInput::isActive(); }
        std::optional<QString> selectedText() override
        {
            m_scenario.engineStopsAtSelectionRead.push_back(
                m_scenario.engines.empty() ? 0 : m_scenario.engines.back()->stopCalls);
            return m_scenario.selection;
        }
        std::optional<SharedTask<QStringList>> workspaceHints(
            const DictationContext& context) override
        {
            return m_workspaceHints ? m_workspaceHints(context) : std::nullopt;
        }
        std::optional<SharedTask<QStringList>> styleSample(const DictationContext& context) override
        {
            return m_styleSample ? m_styleSample(context) : std::nullopt;
        }
        std::optional<SharedTask<ChatLanguage::Verdict>> chatLanguage(
            const DictationContext& context) override
        {
            return m_chatLanguage ? m_chatLanguage(context) : std::nullopt;
        }

        bool noiseHandlingEnabled() override { return m_scenario.noiseHandling; }
        bool matchChatLanguage() override { return m_scenario.matchChatLanguage; }

    private:
        static QCoro::Task<FinishResult> finished(FinishResult result) { co_return result; }
        static QCoro::Task<std::optional<QString>> noAnswer() { co_return std::nullopt; }

        DictationScenario& m_scenario;
        const decltype(DictationScenario::finish) m_finish;
        const decltype(DictationScenario::snippetModel) m_snippetModel;
        const decltype(DictationScenario::agentCommand) m_agentCommand;
        const decltype(DictationScenario::chatLanguage) m_chatLanguage;
        const decltype(DictationScenario::onDeviceTranscribe) m_onDeviceTranscribe;
        const decltype(DictationScenario::workspaceHints) m_workspaceHints;
        const decltype(DictationScenario::styleSample) m_styleSample;
    };
};

} // namespace lumavert::test
