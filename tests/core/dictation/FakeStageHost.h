#pragma once

#include "core/dictation/DictationStageHost.h"
#include "core/dictation/DictationStateMachine.h"
#include "core/dictation/StoredDictationSettings.h"
#include "platform/fake/FakeClock.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert::test {

// A stage host over the real state machine that keeps what the stages tell it: the events they
// applied, the landings, the records they wrote and removed, the answers and the observed state.
// Records stay in memory; posted work waits for runPosted().
class FakeStageHost final : public DictationStageHost
{
public:
    struct Answer
    {
        SessionPurpose purpose;
        std::optional<QString> text;
    };

    explicit FakeStageHost(DictationState start = DictationState::idle())
        : m_state(std::move(start))
    {
    }

    // A run with a record started at the clock's now; held as the running one.
    std::shared_ptr<DictationRun> makeRun(SessionPurpose purpose = SessionPurpose::dictation)
    {
        DictationRun::Record record;
        record.id = QUuid::createUuid();
        record.folder = m_folders.filePath(record.id.toString(QUuid::WithoutBraces));
        QDir().mkpath(record.folder);
        record.startedAt = m_clock.now();
        record.context.purpose = purpose;
        record.meta = SessionMeta(record.id, record.startedAt, SessionMeta::Status::recording);
        running = std::make_shared<DictationRun>(record);
        return running;
    }

    FakeClock& fakeClock() { return m_clock; }

    void runPosted()
    {
        for (auto work : std::exchange(posted, {}))
            work(*this);
    }

    const DictationState& state() const override { return m_state; }
    bool apply(const DictationEvent& event) override
    {
        const std::optional<DictationState> next = DictationStateMachine::next(m_state, event);
        if (!next)
            return false;
        m_state = *next;
        events.push_back(event.kind());
        return true;
    }
    bool land(DictationRun& run, const DictationEvent& event) override
    {
        if (!apply(event))
            return false;
        if (const auto outcome = m_state.outcome()) {
            landings.push_back(run.landing);
            landings.back().outcome = *outcome;
        }
        return true;
    }
    void returnToIdle() override { m_state = DictationState::idle(); }
    void finalize() override { ++finalizes; }

    const DictationServices& services() const override { return wired; }
    Clock& clock() const override { return m_clock; }
    DictationSettings& settings() const override { return m_settings; }
    void post(std::function<void(DictationStageHost&)> work) override
    {
        posted.push_back(std::move(work));
    }

    void startRun(std::shared_ptr<DictationRun> run) override { running = std::move(run); }
    void endRun(const std::shared_ptr<DictationRun>& run) override
    {
        if (run && running == run) {
            running->token.cancel();
            running.reset();
        }
    }
    void updateRecord(DictationRun& run, const std::function<void(SessionMeta&)>& change) override
    {
        if (run.ended())
            return;
        change(run.record.meta);
        ++recordWrites;
    }
    void attachSent(DictationRun&) override { }
    void discardSession(DictationRun& run) override { removed.push_back(run.record.id); }
    void recordWritten(const SessionMeta&, const QString&) override { ++recordWrites; }
    void sessionRemoved(const QUuid& sessionID) override { removed.push_back(sessionID); }

    std::optional<SessionPurpose> requestedPurpose() const override { return std::nullopt; }
    bool takePendingLockIn() override { return std::exchange(pendingLockIn, false); }
    void dropHandBack() override { ++handBacksDropped; }
    QDateTime ownSwitchHintUntil() const override { return m_ownSwitchHintUntil; }
    void holdOwnSwitchHint(const QDateTime& until) override { m_ownSwitchHintUntil = until; }

    void setCoachingHint(const std::optional<QString>& hint) override { coachingHint = hint; }
    void setMicLevel(float level) override { micLevel = level; }
    void setAudioFlowing(bool flowing) override { audioFlowing = flowing; }
    void setPartialTranscript(const QString& text) override { partial = text; }
    QString correctedTranscript() const override { return corrected; }
    void setCorrectedTranscript(const QString& text) override { corrected = text; }
    void setCorrectionSegments(const QList<TranscriptDiff::Segment>&) override { }
    void setIsAgent(bool agent) override { isAgent = agent; }
    void setFinishingLabel(const std::optional<QString>& label) override { finishingLabel = label; }
    void setLastResult(const QString& text) override { lastResult = text; }

    void answerRequest(const DictationRun& run, const std::optional<QString>& text) override
    {
        answers.push_back({ run.record.context.purpose, text });
    }
    void tellTypedOverSelection(const QString& spoken) override { typedOver.push_back(spoken); }
    void tellAgentWrote(const QString& text, const DictationContext&) override
    {
        agentWrote.push_back(text);
    }

    DictationServices wired;
    std::shared_ptr<DictationRun> running;
    std::vector<DictationEvent::Kind> events;
    std::vector<DictationLanding> landings;
    std::vector<QUuid> removed;
    std::vector<Answer> answers;
    std::vector<QString> typedOver;
    std::vector<QString> agentWrote;
    std::vector<std::function<void(DictationStageHost&)>> posted;
    int recordWrites = 0;
    int finalizes = 0;
    int handBacksDropped = 0;
    bool pendingLockIn = false;
    std::optional<QString> coachingHint;
    std::optional<QString> finishingLabel;
    std::optional<QString> lastResult;
    float micLevel = 0;
    bool audioFlowing = false;
    bool isAgent = false;
    QString partial;
    QString corrected;

private:
    QTemporaryDir m_folders;
    DictationState m_state;
    mutable FakeClock m_clock;
    mutable StoredDictationSettings m_settings;
    QDateTime m_ownSwitchHintUntil;
};

} // namespace lumavert::test
