#include "tests/scenario/DictationScenario.h"

#include "core/history/SessionMetaWriter.h"

namespace lumavert::test {
namespace {

using Kind = DictationState::Kind;

class DictationRoad : public DictationScenario
{
protected:
    int enginesStarted() const { return engines.empty() ? 0 : engines.back()->startCalls; }
};

TEST_F(DictationRoad, UploadRoadGoesThroughEveryStateAndRecordsTheSession)
{
    transcription->script.push_back(FakeTranscriptionService::success(
        QStringLiteral("hello world"), QStringLiteral("Hello world.")));
    make();
    const QString folder = press();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(coordinator->state(), DictationState::recording(false));
    EXPECT_EQ(engine().startCalls, 1);
    EXPECT_EQ(engine().startedPath, FileLayout::audioCAF(folder));

    advance(std::chrono::milliseconds(2000));
    release();

    EXPECT_EQ(states,
        (std::vector<QString> { QStringLiteral("idle"), QStringLiteral("warming"),
            QStringLiteral("recording(locked: false)"), QStringLiteral("finalizing"),
            QStringLiteral("transcribing"), QStringLiteral("inserting"),
            QStringLiteral("done(inserted)") }));
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, QStringLiteral("Hello world."));
    ASSERT_EQ(transcription->calls.size(), 1u);
    EXPECT_TRUE(transcription->calls[0].ledgerBound);
    EXPECT_EQ(transcription->calls[0].audioPath, FileLayout::audioCAF(folder));
    EXPECT_FALSE(transcription->calls[0].context.forceVerbatim);
    EXPECT_EQ(coordinator->lastResult(), std::optional(QStringLiteral("Hello world.")));
    EXPECT_FALSE(coordinator->session().has_value());

    const auto meta = record(folder);
    ASSERT_TRUE(meta.has_value());
    EXPECT_EQ(meta->status, SessionMeta::Status::inserted);
    EXPECT_EQ(meta->rawTranscript, std::optional(QStringLiteral("hello world")));
    EXPECT_EQ(meta->cleanedTranscript, std::optional(QStringLiteral("Hello world.")));
    EXPECT_EQ(meta->modelID, std::optional(QStringLiteral("fake-model")));
    EXPECT_EQ(meta->audioDurationSeconds, std::optional(2.0));
    ASSERT_TRUE(meta->pipelineSeconds.has_value());
    EXPECT_GE(*meta->pipelineSeconds, 0.0);
    ASSERT_TRUE(meta->sent.has_value());
    EXPECT_EQ(meta->sent->items.size(), 1u);
    ASSERT_TRUE(meta->localSilence.has_value());
    EXPECT_FALSE(meta->localSilence->silent);
}

// Every dictation that reaches its end lands once, with what it did; a failed or cancelled one
// does not land, and a landing carries nothing of the dictation before it.
TEST_F(DictationRoad, EachEndingLandsOnceWithOnlyItsOwnDictation)
{
    transcription->script.push_back(
        FakeTranscriptionService::failure(TranscriptionError::network(QStringLiteral("reset"))));
    transcription->script.push_back(FakeTranscriptionService::success(
        QStringLiteral("hello world"), QStringLiteral("Hello world.")));
    make();
    press();
    advance(std::chrono::milliseconds(2000));
    release();
    EXPECT_EQ(coordinator->state().kind(), Kind::failed);
    EXPECT_TRUE(landings.empty());

    const QString typed = press();
    advance(std::chrono::milliseconds(2000));
    release();
    ASSERT_EQ(landings.size(), 1u);
    EXPECT_EQ(landings[0].outcome, DictationOutcome::inserted);
    EXPECT_EQ(landings[0].text, std::optional(QStringLiteral("Hello world.")));
    EXPECT_EQ(landings[0].folder, std::optional(typed));
    EXPECT_EQ(landings[0].route, std::optional<TranscriptRoute>(PlainDictation {}));
    EXPECT_FALSE(landings[0].answered);

    press();
    coordinator->handle(HotkeyIntent::cancel);
    settle();
    EXPECT_EQ(landings.size(), 1u);

    nextStop = quietTake(2.0);
    press();
    advance(std::chrono::milliseconds(2000));
    release();
    ASSERT_EQ(landings.size(), 2u);
    EXPECT_EQ(landings[1].outcome, DictationOutcome::silent);
    EXPECT_EQ(landings[1].silenceReason, SilenceReason::nothingSaid);
    EXPECT_FALSE(landings[1].text.has_value());
    EXPECT_FALSE(landings[1].folder.has_value());
    EXPECT_FALSE(landings[1].route.has_value());
    // The text to paste again is the last one typed.
    EXPECT_EQ(coordinator->lastResult(), std::optional(QStringLiteral("Hello world.")));
}

TEST_F(DictationRoad, KeyUpStopsTheMicrophoneBeforeItReadsTheSelection)
{
    // The tail of the audio comes in while the target is asked for its selection, which still
    // travels with the dictation.
    selection = QStringLiteral("old words");
    transcription->script.push_back(FakeTranscriptionService::success(
        QStringLiteral("new words"), QStringLiteral("New words.")));
    make();
    press();
    advance(std::chrono::milliseconds(2000));
    release();

    EXPECT_EQ(engineStopsAtSelectionRead, std::vector<int> { 1 });
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].context.selectedText, std::optional(QStringLiteral("old words")));
}

TEST_F(DictationRoad, TheTranscriptIsOnTheDiskBeforeItsInsertionStarts)
{
    // What a kill during an insertion that holds the thread would leave for the next launch:
    // the file itself, not the record still on its way to it.
    std::optional<SessionMeta> onDisk;
    QString folder;
    inserter->onInsert = [&] {
        QFile file(FileLayout::metaJSON(folder));
        if (file.open(QIODevice::ReadOnly))
            onDisk = SessionMeta::decoded(file.readAll());
    };
    transcription->script.push_back(FakeTranscriptionService::success(
        QStringLiteral("hello world"), QStringLiteral("Hello world.")));
    make();
    folder = press();
    release();

    ASSERT_EQ(inserter->calls.size(), 1u);
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ(onDisk->rawTranscript, std::optional(QStringLiteral("hello world")));
    EXPECT_EQ(onDisk->cleanedTranscript, std::optional(QStringLiteral("Hello world.")));
    EXPECT_TRUE(SessionMeta::isUnfinished(onDisk->status));
}

TEST_F(DictationRoad, InsertionOutcomesEndInTheirOwnStateAndStatus)
{
    struct Case
    {
        InsertionOutcome outcome;
        DictationOutcome state;
        SessionMeta::Status status;
    };
    const Case cases[] = {
        { InsertionOutcome::inserted, DictationOutcome::inserted, SessionMeta::Status::inserted },
        { InsertionOutcome::frontmostChanged, DictationOutcome::awaitingChip,
            SessionMeta::Status::awaitingChip },
        { InsertionOutcome::fellBackToClipboard, DictationOutcome::copiedToClipboard,
            SessionMeta::Status::copiedToClipboard },
        { InsertionOutcome::blockedSecureField, DictationOutcome::heldForSecureField,
            SessionMeta::Status::heldSecure },
    };
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(caseName(c.state).toStdString());
        inserter->outcome = c.outcome;
        transcription->script.push_back(
            FakeTranscriptionService::success(QStringLiteral("note"), QStringLiteral("Note.")));
        const QString folder = press();
        release();
        EXPECT_EQ(coordinator->state(), DictationState::done(c.state));
        EXPECT_EQ(record(folder)->status, c.status);
    }
    EXPECT_EQ(DictationCoordinator::stateLabel(DictationState::recording(true)),
        QStringLiteral("recording"));
    EXPECT_EQ(
        DictationCoordinator::stateLabel(DictationState::done(DictationOutcome::copiedToClipboard)),
        QStringLiteral("done:copiedToClipboard"));
}

TEST_F(DictationRoad, LiveResultIsTakenWithoutUpload)
{
    liveEnabled = true;
    liveResult = TranscriptionResult { QStringLiteral("see you at noon"),
        QStringLiteral("See you at noon."), QStringLiteral("live-model"), std::nullopt };
    make();
    const QString folder = press();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->beginCalls, 1);
    EXPECT_TRUE(live->ledgerBound);
    engine().pcm(QByteArray(320, 'x'));
    EXPECT_EQ(live->received.size(), 320);
    live->partial(QStringLiteral("see you at"));
    EXPECT_EQ(coordinator->partialTranscript(), QStringLiteral("see you at"));

    release();
    EXPECT_TRUE(transcription->calls.empty());
    EXPECT_EQ(live->finishFrames, nextStop.framesWritten);
    EXPECT_EQ(live->finishDeadline, 6.0);
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, QStringLiteral("See you at noon."));
    EXPECT_EQ(record(folder)->modelID, std::optional(QStringLiteral("live-model")));
    // Ending the session ends the live session and empties the live display.
    EXPECT_EQ(live->abortCalls, 1);
    EXPECT_TRUE(coordinator->partialTranscript().isEmpty());
}

TEST_F(DictationRoad, UnusableOrUnopenedLiveSessionFallsBackToUpload)
{
    struct Case
    {
        const char* name;
        std::optional<QString> openError;
        int expectedFinishCalls;
    };
    // A finish that answers nothing stands for a byte mismatch or an unusable session.
    const Case cases[] = { { "byte mismatch", std::nullopt, 1 },
        { "set-up failure", QStringLiteral("handshake refused"), 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        liveEnabled = true;
        liveResult.reset();
        liveOpenError = c.openError;
        transcription->calls.clear();
        inserter->calls.clear();
        transcription->script.push_back(FakeTranscriptionService::success(
            QStringLiteral("uploaded"), QStringLiteral("Uploaded.")));
        make();
        press();
        EXPECT_EQ(coordinator->liveActiveForSession(), !c.openError.has_value());
        release();
        EXPECT_EQ(live->finishCalls, c.expectedFinishCalls);
        ASSERT_EQ(transcription->calls.size(), 1u);
        EXPECT_FALSE(transcription->calls[0].context.forceVerbatim);
        ASSERT_EQ(inserter->calls.size(), 1u);
        EXPECT_EQ(inserter->calls[0].text, QStringLiteral("Uploaded."));
    }
}

QString looping(int times)
{
    QStringList words;
    for (int i = 0; i < times; ++i)
        words << QStringLiteral("thank you so much");
    return words.join(QLatin1Char(' '));
}

TEST_F(DictationRoad, ImplausibleLiveResultIsRetriedWordForWordAndTheRetryWins)
{
    liveEnabled = true;
    liveResult = TranscriptionResult { looping(20), looping(20), QStringLiteral("live-model"),
        std::nullopt };
    transcription->script.push_back(FakeTranscriptionService::success(
        QStringLiteral("thanks for the call"), QStringLiteral("Thanks for the call.")));
    make();
    const QString folder = press();
    release();
    ASSERT_EQ(transcription->calls.size(), 1u);
    EXPECT_TRUE(transcription->calls[0].context.forceVerbatim);
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, QStringLiteral("Thanks for the call."));
    EXPECT_EQ(record(folder)->sanity, std::optional(QStringLiteral("verbatimRetry")));
}

TEST_F(DictationRoad, ImplausibleUploadIsRetriedInCleanModeAndFailsInExactMode)
{
    struct Case
    {
        WritingMode mode;
        size_t calls;
        bool typed;
    };
    const Case cases[] = { { WritingMode::clean, 2, true }, { WritingMode::exact, 1, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.mode).toStdString());
        context.writingMode = c.mode;
        transcription->calls.clear();
        inserter->calls.clear();
        transcription->script.clear();
        transcription->script.push_back(
            FakeTranscriptionService::success(looping(20), looping(20)));
        transcription->script.push_back(FakeTranscriptionService::success(
            QStringLiteral("see you soon"), QStringLiteral("See you soon.")));
        make();
        const QString folder = press();
        release();
        ASSERT_EQ(transcription->calls.size(), c.calls);
        if (c.calls == 2) {
            EXPECT_TRUE(transcription->calls[1].context.forceVerbatim);
        }
        EXPECT_EQ(inserter->calls.size(), c.typed ? 1u : 0u);
        const auto meta = record(folder);
        if (c.typed) {
            EXPECT_EQ(meta->sanity, std::optional(QStringLiteral("verbatimRetry")));
            EXPECT_EQ(coordinator->state(), DictationState::done(DictationOutcome::inserted));
        } else {
            EXPECT_EQ(meta->sanity, std::optional(QStringLiteral("implausible")));
            EXPECT_EQ(meta->errorCode, std::optional(QStringLiteral("implausible")));
            EXPECT_EQ(coordinator->state(), DictationState::failed(DictationFailure::validation));
        }
    }
}

TEST_F(DictationRoad, ThirtyMinuteCapWarnsAMinuteBeforeAndFinalizes)
{
    transcription->script.push_back(FakeTranscriptionService::success(
        QStringLiteral("long talk"), QStringLiteral("Long talk.")));
    make();
    press();
    coordinator->handle(HotkeyIntent::lockIn);
    EXPECT_EQ(coordinator->state(), DictationState::recording(true));

    advance(std::chrono::minutes(29) - std::chrono::seconds(1));
    EXPECT_FALSE(coordinator->coachingHint().has_value());
    advance(std::chrono::seconds(1));
    EXPECT_EQ(coordinator->coachingHint(),
        std::optional(QStringLiteral("One minute left — 30-minute limit")));
    EXPECT_EQ(coordinator->state(), DictationState::recording(true));

    advance(std::chrono::minutes(1));
    EXPECT_EQ(coordinator->state(), DictationState::done(DictationOutcome::inserted));
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, QStringLiteral("Long talk."));
}

TEST_F(DictationRoad, CapTimersDoNothingOnceTheDictationMovedOn)
{
    transcription->script.push_back(
        FakeTranscriptionService::success(QStringLiteral("short"), QStringLiteral("Short.")));
    make();
    press();
    release();
    ASSERT_EQ(coordinator->state(), DictationState::done(DictationOutcome::inserted));
    advance(std::chrono::minutes(31));
    EXPECT_FALSE(coordinator->coachingHint().has_value());
    EXPECT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

// What reads the desktop (the target, the hint words, the style sample) never delays the first
// frame: it runs once the microphone started, and still fills the record and the readings.
TEST_F(DictationRoad, TheTargetIsReadOnceTheMicrophoneStarted)
{
    context.targetAppName = QStringLiteral("Text Editor");
    context.targetAppBundleID = QStringLiteral("org.gnome.TextEditor");
    std::vector<int> startedAtHints;
    std::vector<int> startedAtStyle;
    workspaceHints = [this, &startedAtHints](const DictationContext& read) {
        EXPECT_EQ(read.targetAppName, QStringLiteral("Text Editor"));
        startedAtHints.push_back(enginesStarted());
        return std::optional<SharedTask<QStringList>>();
    };
    styleSample = [this, &startedAtStyle](const DictationContext&) {
        startedAtStyle.push_back(enginesStarted());
        return std::optional<SharedTask<QStringList>>();
    };
    make();
    ASSERT_TRUE(coordinator->handle(HotkeyIntent::begin));
    const QString folder = *coordinator->activeSessionFolder();
    EXPECT_TRUE(enginesStartedAtContextRead.empty()) << "nothing is read before the engine starts";
    settle();
    EXPECT_EQ(enginesStartedAtContextRead, std::vector { 1 });
    EXPECT_EQ(startedAtHints, std::vector { 1 });
    EXPECT_EQ(startedAtStyle, std::vector { 1 });
    ASSERT_TRUE(coordinator->session().has_value());
    EXPECT_EQ(coordinator->session()->context.targetAppName, QStringLiteral("Text Editor"));
    SessionMetaWriter::shared().waitForIdle();
    const auto meta = record(folder);
    ASSERT_TRUE(meta.has_value());
    EXPECT_EQ(meta->targetAppName, std::optional(QStringLiteral("Text Editor")));
    EXPECT_EQ(meta->targetAppBundleID, std::optional(QStringLiteral("org.gnome.TextEditor")));
}

TEST_F(DictationRoad, PendingLockFromWarmingIsAppliedWhenTheEngineStarts)
{
    make();
    ASSERT_TRUE(coordinator->handle(HotkeyIntent::begin));
    EXPECT_EQ(coordinator->state(), DictationState::warming());
    EXPECT_TRUE(coordinator->handle(HotkeyIntent::lockIn));
    EXPECT_TRUE(coordinator->pendingLockIn());
    settle();
    EXPECT_EQ(coordinator->state(), DictationState::recording(true));
    EXPECT_FALSE(coordinator->pendingLockIn());
    EXPECT_FALSE(coordinator->handle(HotkeyIntent::lockIn));
}

TEST_F(DictationRoad, AskSessionHandsTheTranscriptBackAndTypesNothing)
{
    transcription->script.push_back(FakeTranscriptionService::success(
        QStringLiteral("what is the time"), QStringLiteral("What is the time?")));
    make();
    std::optional<QString> asked;
    QObject::connect(coordinator.get(), &DictationCoordinator::askAnswered,
        [&](const QString& text, const QUuid&, const QString&) { asked = text; });
    ASSERT_TRUE(coordinator->beginAsk());
    const QString folder = *coordinator->activeSessionFolder();
    EXPECT_FALSE(coordinator->pendingHandBack().has_value());
    settle();
    EXPECT_EQ(coordinator->state(), DictationState::recording(true));
    EXPECT_EQ(record(folder)->purpose, std::optional(QStringLiteral("ask")));
    release();
    EXPECT_EQ(asked, std::optional(QStringLiteral("What is the time?")));
    EXPECT_TRUE(inserter->calls.empty());
    EXPECT_TRUE(landing().answered);
    EXPECT_EQ(coordinator->state(), DictationState::done(DictationOutcome::inserted));
    const auto meta = record(folder);
    EXPECT_EQ(meta->status, SessionMeta::Status::inserted);
    EXPECT_EQ(meta->errorCode, std::optional(QStringLiteral("ask")));
}

TEST_F(DictationRoad, EngineStartFailureEndsWithoutAFolder)
{
    struct Case
    {
        CaptureError error;
        DictationFailure failure;
    };
    const Case cases[] = { { CaptureError::noInputDevice(), DictationFailure::noMicrophone },
        { CaptureError::engineStart(QStringLiteral("busy")), DictationFailure::audio } };
    make();
    for (const Case& c : cases) {
        nextStartError = CaptureStartError(c.error);
        ASSERT_TRUE(coordinator->handle(HotkeyIntent::begin));
        const QString folder = *coordinator->activeSessionFolder();
        settle();
        EXPECT_EQ(coordinator->state(), DictationState::failed(c.failure));
        EXPECT_FALSE(exists(folder));
        EXPECT_FALSE(coordinator->session().has_value());
        EXPECT_EQ(engine().stopCalls, 1);
    }
}

// Whatever the start of the dictation sets off (the pill, the cue, the status item) runs after
// the microphone started: none of it delays the first frame.
TEST_F(DictationRoad, TheMicrophoneStartsBeforeTheDictationsStartIsTold)
{
    make();
    std::optional<int> startsWhenTold;
    QObject::connect(coordinator.get(), &DictationCoordinator::stateChanged, [&] {
        if (coordinator->state().kind() == DictationState::Kind::warming && !startsWhenTold)
            startsWhenTold = engines.empty() ? 0 : engine().startCalls;
    });
    ASSERT_TRUE(coordinator->handle(HotkeyIntent::begin));
    EXPECT_EQ(startsWhenTold, std::optional(1));
    settle();
    EXPECT_EQ(engine().startCalls, 1);
    EXPECT_EQ(coordinator->state().kind(), DictationState::Kind::recording);
}

TEST_F(DictationRoad, KeyDownWhileADictationIsInFlightIsIgnored)
{
    transcription->holdCalls = true;
    transcription->script.push_back(
        FakeTranscriptionService::success(QStringLiteral("one"), QStringLiteral("One.")));
    make();
    press();
    release();
    ASSERT_EQ(coordinator->state(), DictationState::transcribing());
    EXPECT_FALSE(coordinator->handle(HotkeyIntent::begin));
    EXPECT_EQ(engines.size(), 1u);
    transcription->release();
    settle();
    EXPECT_EQ(coordinator->state(), DictationState::done(DictationOutcome::inserted));
    transcription->holdCalls = false;
    EXPECT_TRUE(coordinator->handle(HotkeyIntent::begin));
}

TEST_F(DictationRoad, EngineFaultsFinalizeOnlyTheirOwnSession)
{
    transcription->script.push_back(
        FakeTranscriptionService::success(QStringLiteral("kept"), QStringLiteral("Kept.")));
    make();
    const QString first = press();
    auto oldEngine = engines.back();
    coordinator->handle(HotkeyIntent::cancel);
    settle();
    const QString second = press();
    ASSERT_EQ(coordinator->state(), DictationState::recording(false));

    // A late report of the first session's engine leaves the second one recording.
    oldEngine->onEngineDied(QStringLiteral("Mic disconnected"));
    oldEngine->onWriteFailure();
    settle();
    EXPECT_EQ(coordinator->state(), DictationState::recording(false));

    engine().onEngineDied(QStringLiteral("Mic disconnected"));
    settle();
    EXPECT_EQ(coordinator->coachingHint(),
        std::optional(QStringLiteral("Mic disconnected — dictating what was captured")));
    EXPECT_EQ(coordinator->state(), DictationState::done(DictationOutcome::inserted));
    EXPECT_EQ(record(second)->errorCode, std::optional(QStringLiteral("engine_died")));
}

} // namespace
} // namespace lumavert::test
