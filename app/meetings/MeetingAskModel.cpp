#include "app/meetings/MeetingAskModel.h"

#include "app/ask/AskPanelModel.h"
#include "base/TextModel.h"
#include "core/agent/MixedDirection.h"
#include "core/cloud/GeminiClient.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/SettingsStore.h"
#include "core/meetings/MeetingLibrary.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MyNotes.h"
#include "core/writing/GeminiTextModel.h"
#include "core/writing/WritingToolsEngine.h"
#include "platform/Clock.h"

#include <QVariantMap>

#include <utility>

namespace lumavert {

namespace {

class GeminiAnswering final : public MeetingAskAnswering
{
public:
    std::shared_ptr<TextModel> make() override
    {
        auto client = std::make_shared<GeminiClient>([] { return KeychainStore::apiKey(); });
        return std::make_shared<GeminiTextModel>(std::move(client),
            SettingsStore().geminiConfig().endpoint, WritingToolsEngine::defaultModel, std::nullopt,
            [] {
                const auto key = KeychainStore::apiKey();
                return key && !key->isEmpty();
            });
    }
};

} // namespace

std::shared_ptr<MeetingAskAnswering> MeetingAskAnswering::gemini()
{
    return std::make_shared<GeminiAnswering>();
}

MeetingAskModel::MeetingAskModel(Meeting meeting, Services services, QObject* parent)
    : QObject(parent)
    , m_meetingID(meeting.id)
    , m_meeting(std::move(meeting))
    , m_services(std::move(services))
    , m_thread(m_services.threads->open(m_meetingID))
{
    connect(
        m_thread.get(), &SharedMeetingAskThread::changed, this, &MeetingAskModel::threadChanged);
}

MeetingAskModel::~MeetingAskModel()
{
    *m_alive = false;
    if (m_task)
        m_task->cancel();
    if (m_hintsToken)
        m_hintsToken->cancel();
}

QString MeetingAskModel::meetingId() const
{
    return m_meetingID.toString(QUuid::WithoutBraces).toUpper();
}

void MeetingAskModel::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    emit openChanged();
}

void MeetingAskModel::setMeeting(const Meeting& meeting)
{
    if (meeting.id != m_meetingID || meeting == m_meeting)
        return;
    const bool kindChanged = meeting.kind() != m_meeting.kind();
    m_meeting = meeting;
    if (kindChanged)
        emit meetingChanged();
}

void MeetingAskModel::ask(const QString& question, const Meeting& meeting)
{
    const QString asked = question.trimmed();
    if (asked.isEmpty() || m_pending)
        return;
    setError(std::nullopt);
    setOpen(true);
    const MyNotes notes = m_services.threads->store().loadMyNotes(m_meetingID);
    const auto prompt
        = MeetingAsk::prompt(asked, meeting, notes, thread().recent(earlierExchanges));
    if (!prompt) {
        setError(nothingToAnswer);
        return;
    }
    setPending(asked);
    CancelToken token;
    m_task = token;
    run(*prompt, asked, ++m_generation, token);
}

bool MeetingAskModel::submit(const QString& question)
{
    if (question.trimmed().isEmpty() || m_pending)
        return false;
    ask(question, m_meeting);
    return true;
}

QCoro::Task<> MeetingAskModel::run(
    QString prompt, QString question, quint64 generation, CancelToken token)
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<TextModel> model = m_services.answering->make();
    TextModel::Result reply = tl::unexpected(WritingToolsError(WritingToolsError::Case::other));
    if (model) {
        TextModel::Call call(SendScope(), token);
        auto task = model->generate(std::move(prompt), std::move(call));
        reply = co_await std::move(task);
    }
    // A stopped run, or one a newer question has replaced, leaves everything as it is.
    if (!*alive || generation != m_generation || token.isCancelled())
        co_return;
    if (reply) {
        const QString answer = MeetingText::bulletLines(reply->trimmed());
        const QDateTime at = m_services.clock ? m_services.clock->now() : Clock::system().now();
        endRun();
        m_thread->append({ QUuid::createUuid(), question, answer, at });
    } else {
        endRun();
        setError(reply.error().kind() == WritingToolsError::Case::noKey ? noKey : failed);
    }
}

void MeetingAskModel::endRun()
{
    m_task.reset();
    setPending(std::nullopt);
}

void MeetingAskModel::stop()
{
    if (m_task)
        m_task->cancel();
    m_task.reset();
    ++m_generation;
    setPending(std::nullopt);
}

void MeetingAskModel::clear()
{
    stop();
    m_thread->clear();
    setError(std::nullopt);
}

void MeetingAskModel::setPending(std::optional<QString> pending)
{
    if (pending == m_pending)
        return;
    m_pending = std::move(pending);
    emit pendingChanged();
}

void MeetingAskModel::setError(std::optional<QString> error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    emit errorChanged();
}

QVariantList MeetingAskModel::exchanges() const
{
    QVariantList list;
    for (const auto& exchange : thread().exchanges) {
        const MeetingAsk::Cited cited = MeetingAsk::cited(exchange.answer);
        QVariantList times;
        for (std::size_t i = 0; i < cited.times.size() && i < std::size_t(shownTimes); ++i) {
            times << QVariantMap { { QStringLiteral("seconds"), cited.times[i] },
                { QStringLiteral("label"), MeetingTranscript::timeLabel(cited.times[i]) } };
        }
        list << QVariantMap { { QStringLiteral("id"), exchange.id.toString(QUuid::WithoutBraces) },
            { QStringLiteral("question"), exchange.question },
            { QStringLiteral("answer"), cited.text }, { QStringLiteral("times"), times } };
    }
    return list;
}

QString MeetingAskModel::kindWord(const Meeting& meeting)
{
    switch (meeting.kind()) {
    case Meeting::Kind::voiceMessage:
        return QStringLiteral("voice message");
    case Meeting::Kind::recording:
        return QStringLiteral("recording");
    case Meeting::Kind::transcript:
        return QStringLiteral("transcript");
    case Meeting::Kind::meeting:
        break;
    }
    return QStringLiteral("meeting");
}

QString MeetingAskModel::subjectLabel() const
{
    return QStringLiteral("Ask about this ") + kindWord(m_meeting);
}

QStringList MeetingAskModel::hints() const
{
    if (m_meeting.kind() == Meeting::Kind::meeting) {
        return { QStringLiteral("Ask about this meeting…"), QStringLiteral("What did we decide?"),
            QStringLiteral("What do I need to do next?"), QStringLiteral("Who owns what?") };
    }
    return { subjectLabel() + QStringLiteral("…"), QStringLiteral("What was decided?"),
        QStringLiteral("Sum it up in three lines") };
}

QStringList MeetingAskModel::suggestions() const
{
    if (m_meeting.kind() == Meeting::Kind::meeting) {
        return { QStringLiteral("What did we decide?"),
            QStringLiteral("What do I need to do next?"), QStringLiteral("What's still open?") };
    }
    return { QStringLiteral("What was decided?"),
        QStringLiteral("The main points in three lines") };
}

void MeetingAskModel::setHintsHeld(bool held)
{
    if (held == m_hintsHeld)
        return;
    m_hintsHeld = held;
    turnHintsWhileSeen();
    emit hintChanged();
}

void MeetingAskModel::setHintsShown(bool shown)
{
    m_hintsShown = shown;
    turnHintsWhileSeen();
}

void MeetingAskModel::turnHintsWhileSeen()
{
    const bool turning = m_hintsShown && !m_hintsHeld && m_services.clock;
    if (turning == m_hintsToken.has_value())
        return;
    if (!turning) {
        m_hintsToken->cancel();
        m_hintsToken.reset();
        return;
    }
    CancelToken token;
    m_hintsToken = token;
    turnHints(token);
}

QCoro::Task<> MeetingAskModel::turnHints(CancelToken token)
{
    const std::shared_ptr<bool> alive = m_alive;
    while (!token.isCancelled()) {
        co_await m_services.clock->sleep(hintTurn, token);
        if (!*alive || token.isCancelled())
            co_return;
        const int count = int(hints().size());
        if (count == 0)
            continue;
        m_hint = (m_hint + 1) % count;
        emit hintChanged();
    }
}

QVariantList MeetingAskModel::blocks(const QString& answer) const
{
    return AskPanelModel::blockList(answer);
}

bool MeetingAskModel::answerRightToLeft(const QString& answer) const
{
    return MixedDirection::isRightToLeft(answer);
}

bool MeetingAskModel::startsRightToLeft(const QString& text) const
{
    const auto letter = AskPanelModel::firstLetter(text);
    return letter && AskPanelModel::isRightToLeftLetter(*letter);
}

} // namespace lumavert
