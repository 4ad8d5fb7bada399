#pragma once

#include "app/meetings/MeetingAskModel.h"
#include "app/meetings/MeetingAskSection.h"
#include "base/TextModel.h"
#include "platform/fake/FakeClock.h"

#include <chrono>
#include <memory>
#include <vector>

namespace lumavert::test {

// The text model's reply after a delay on the fake clock; a cancelled wait fails as the client
// does. Records every prompt it is sent.
class DelayedTextModel final : public TextModel
{
public:
    DelayedTextModel(
        FakeClock& clock, Result reply, bool honoursCancel, std::vector<QString>& prompts)
        : m_clock(clock)
        , m_reply(std::move(reply))
        , m_honoursCancel(honoursCancel)
        , m_prompts(prompts)
    {
    }

    QCoro::Task<Result> generate(QString prompt, Call call) override
    {
        m_prompts.push_back(prompt);
        const CancelToken cancel = m_honoursCancel ? call.cancel : CancelToken();
        auto sleep = m_clock.sleep(delay, cancel);
        const bool slept = co_await std::move(sleep);
        if (!slept)
            co_return tl::unexpected(WritingToolsError(WritingToolsError::Case::other));
        co_return m_reply;
    }
    QCoro::Task<Result> generate(QString prompt, std::vector<ModelImage>, Call call) override
    {
        return generate(std::move(prompt), std::move(call));
    }

    static constexpr std::chrono::milliseconds delay { 2000 };

private:
    FakeClock& m_clock;
    Result m_reply;
    bool m_honoursCancel;
    std::vector<QString>& m_prompts;
};

class FakeAnswering final : public MeetingAskAnswering
{
public:
    explicit FakeAnswering(FakeClock& clock)
        : m_clock(clock)
    {
    }
    std::shared_ptr<TextModel> make() override
    {
        ++made;
        return std::make_shared<DelayedTextModel>(m_clock, reply, honoursCancel, prompts);
    }

    TextModel::Result reply = QStringLiteral("Friday [00:20].");
    bool honoursCancel = true;
    std::vector<QString> prompts;
    int made = 0;

private:
    FakeClock& m_clock;
};

// The meeting controller as the ask section reads it, set by the test.
class FakeSource final : public MeetingAskSectionSource
{
public:
    bool recording() const override { return recordingID_.has_value(); }
    std::optional<QUuid> recordingID() const override { return recordingID_; }
    std::optional<QUuid> lastMeetingID() const override { return lastMeetingID_; }
    bool demoRunning() const override { return demo; }
    MeetingController::CatchUp catchUp() const override { return catchUp_; }
    std::vector<Meeting::Segment> liveTranscript() const override { return live; }
    void requestCatchUp() override
    {
        ++catchUpRequests;
        set(MeetingController::CatchUp::working());
    }
    void dismissCatchUp() override { set(MeetingController::CatchUp::idle()); }

    void set(MeetingController::CatchUp value)
    {
        catchUp_ = std::move(value);
        emit changed();
    }
    void setRecording(std::optional<QUuid> id)
    {
        recordingID_ = id;
        emit changed();
    }

    std::optional<QUuid> recordingID_;
    std::optional<QUuid> lastMeetingID_;
    bool demo = false;
    MeetingController::CatchUp catchUp_;
    std::vector<Meeting::Segment> live;
    int catchUpRequests = 0;
};

} // namespace lumavert::test
