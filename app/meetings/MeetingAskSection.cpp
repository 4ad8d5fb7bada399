#include "app/meetings/MeetingAskSection.h"

#include "app/meetings/MeetingPageTexts.h"
#include "app/pill/TextDirection.h"
#include "core/meetings/MeetingAskThread.h"
#include "platform/Pasteboard.h"

#include <utility>

namespace lumavert {

namespace {

using CatchUpCase = MeetingController::CatchUp::Case;

class ControllerSource final : public MeetingAskSectionSource
{
public:
    explicit ControllerSource(MeetingController& controller)
        : m_controller(controller)
    {
        connect(&controller, &MeetingControlling::phaseChanged, this,
            &MeetingAskSectionSource::changed);
        for (auto signal : { &MeetingController::demoChanged, &MeetingController::catchUpChanged,
                 &MeetingController::lastMeetingIDChanged })
            connect(&controller, signal, this, &MeetingAskSectionSource::changed);
    }

    bool recording() const override { return m_controller.recording(); }
    std::optional<QUuid> recordingID() const override { return m_controller.recordingID(); }
    std::optional<QUuid> lastMeetingID() const override { return m_controller.lastMeetingID(); }
    bool demoRunning() const override { return m_controller.demoRunning(); }
    MeetingController::CatchUp catchUp() const override { return m_controller.catchUp(); }
    std::vector<Meeting::Segment> liveTranscript() const override
    {
        return m_controller.liveTranscript();
    }
    void requestCatchUp() override { m_controller.requestCatchUp(); }
    void dismissCatchUp() override { m_controller.dismissCatchUp(); }

private:
    MeetingController& m_controller;
};

} // namespace

std::unique_ptr<MeetingAskSectionSource> MeetingAskSectionSource::of(MeetingController& controller)
{
    return std::make_unique<ControllerSource>(controller);
}

MeetingAskSection::MeetingAskSection(
    MeetingAskSectionSource& source, MeetingAskModel::Services asks, QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_asks(std::move(asks))
    , m_wasRecording(source.recording())
{
    connect(&m_source, &MeetingAskSectionSource::changed, this, &MeetingAskSection::sourceChanged);
}

MeetingAskSection::~MeetingAskSection() = default;

void MeetingAskSection::sourceChanged()
{
    const bool recording = m_source.recording();
    if (m_wasRecording && !recording)
        m_showAnswer = false;
    m_wasRecording = recording;
    emit changed();
}

void MeetingAskSection::setShownMeeting(std::optional<Meeting> meeting)
{
    if (meeting == m_shown)
        return;
    m_shown = std::move(meeting);
    emit changed();
}

void MeetingAskSection::setQuestion(const QString& question)
{
    if (question == m_question)
        return;
    m_question = question;
    emit questionChanged();
    emit changed();
}

bool MeetingAskSection::inDemo() const
{
    return m_source.demoRunning() || (m_shown && m_shown->isDemo.value_or(false));
}

QString MeetingAskSection::placeholder() const
{
    return inDemo() ? QStringLiteral("Ask works on your real calls")
                    : QStringLiteral("Ask anything");
}

QString MeetingAskSection::trailing() const
{
    if (m_source.recording() && m_question.isEmpty())
        return QStringLiteral("missed");
    if (!m_question.isEmpty())
        return QStringLiteral("send");
    return {};
}

bool MeetingAskSection::missedEnabled() const
{
    return m_source.catchUp().value != CatchUpCase::working;
}

bool MeetingAskSection::cardShown() const
{
    if (!m_showAnswer)
        return false;
    return m_source.catchUp().value != CatchUpCase::idle
        || (m_ask && (!m_ask->thread().isEmpty() || m_ask->pending() || m_ask->error()));
}

QString MeetingAskSection::catchUpTitle(double from, double to)
{
    return QStringLiteral("What did I miss? · ") + MeetingPageTexts::clockText(from)
        + QStringLiteral("–") + MeetingPageTexts::clockText(to);
}

QString MeetingAskSection::cardTitle() const
{
    const auto catchUp = m_source.catchUp();
    switch (catchUp.value) {
    case CatchUpCase::answer:
        return catchUpTitle(catchUp.from, catchUp.to);
    case CatchUpCase::failed:
    case CatchUpCase::working:
        return QStringLiteral("What did I miss?");
    case CatchUpCase::idle:
        break;
    }
    if (m_ask && m_ask->pending())
        return *m_ask->pending();
    if (m_ask && !m_ask->thread().isEmpty())
        return m_ask->thread().exchanges.back().question;
    return QStringLiteral("Answer");
}

std::optional<QString> MeetingAskSection::rawAnswer() const
{
    const auto catchUp = m_source.catchUp();
    switch (catchUp.value) {
    case CatchUpCase::answer:
    case CatchUpCase::failed:
        return catchUp.text;
    case CatchUpCase::working:
        return std::nullopt;
    case CatchUpCase::idle:
        break;
    }
    if (!m_ask || m_ask->pending() || m_ask->thread().isEmpty())
        return std::nullopt;
    return m_ask->thread().exchanges.back().answer;
}

QString MeetingAskSection::answerText() const
{
    const auto raw = rawAnswer();
    return raw ? MeetingAsk::cited(*raw).text : QString();
}

bool MeetingAskSection::answerRightToLeft() const
{
    return TextDirection::isRightToLeft(answerText());
}

bool MeetingAskSection::thinking() const
{
    const auto value = m_source.catchUp().value;
    return value == CatchUpCase::working
        || (value == CatchUpCase::idle && m_ask && m_ask->pending());
}

QString MeetingAskSection::errorText() const
{
    // Shown under the last answer, so a failed follow-up is seen even after earlier answers.
    if (m_source.catchUp().value != CatchUpCase::idle || !m_ask || m_ask->pending())
        return {};
    return m_ask->error().value_or(QString());
}

void MeetingAskSection::send()
{
    const QString asked = m_question.trimmed();
    if (asked.isEmpty() || inDemo())
        return;
    const auto id = m_source.recordingID() ? m_source.recordingID() : m_source.lastMeetingID();
    if (!id || !m_shown || m_shown->id != *id)
        return;
    Meeting record = *m_shown;
    if (m_source.recording()) {
        record.transcript.clear();
        for (const auto& segment : m_source.liveTranscript())
            record.transcript.push_back({ segment.speaker, segment.text, std::nullopt });
    }
    if (!m_ask || m_ask->meetingID() != *id) {
        m_ask = std::make_unique<MeetingAskModel>(record, m_asks);
        for (auto signal : { &MeetingAskModel::threadChanged, &MeetingAskModel::pendingChanged,
                 &MeetingAskModel::errorChanged })
            connect(m_ask.get(), signal, this, &MeetingAskSection::changed);
    }
    m_source.dismissCatchUp();
    setQuestion(QString());
    setShowAnswer(true);
    m_ask->ask(asked, record);
    emit changed();
}

void MeetingAskSection::whatDidIMiss()
{
    setShowAnswer(true);
    m_source.requestCatchUp();
}

void MeetingAskSection::closeAnswer()
{
    setShowAnswer(false);
    m_source.dismissCatchUp();
}

void MeetingAskSection::copyAnswer()
{
    const QString text = answerText();
    if (text.isEmpty())
        return;
    const auto board = Pasteboard::current();
    board->clearContents();
    board->writeItems({ { { Pasteboard::plainTextType, text.toUtf8() } } });
}

void MeetingAskSection::setShowAnswer(bool show)
{
    if (show == m_showAnswer)
        return;
    m_showAnswer = show;
    emit changed();
}

} // namespace lumavert
