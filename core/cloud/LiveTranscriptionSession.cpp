#include "core/cloud/LiveTranscriptionSession.h"

#include "base/ContextHints.h"
#include "base/Text.h"
#include "core/foundation/FlowTrace.h"
#include "core/history/SendLedger.h"

#include <QPointer>

#include <coroutine>
#include <limits>
#include <utility>

namespace lumavert {
namespace {

QString errorText(const LiveTransportError& error)
{
    return error.text();
}

LiveTranscriptionSession::StartError startError(const LiveTransportError& error)
{
    if (error.live)
        return *error.live;
    return error.description;
}

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isUnspacedScript(char32_t c)
{
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF)
        || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

char32_t lastScalar(const QString& text)
{
    const QList<uint> scalars = text.right(2).toUcs4();
    return scalars.isEmpty() ? 0 : scalars.last();
}

char32_t firstScalar(const QString& text)
{
    const QList<uint> scalars = text.left(2).toUcs4();
    return scalars.isEmpty() ? 0 : scalars.first();
}

} // namespace

QString joinLiveFinals(const QStringList& finals)
{
    QString result;
    for (const QString& final : finals) {
        const QString piece = Text::trimSpacesAndTabs(final);
        if (piece.isEmpty())
            continue;
        if (!result.isEmpty()) {
            const char32_t a = lastScalar(result);
            const char32_t b = firstScalar(piece);
            if (!isLineBreak(a) && !isLineBreak(b) && !(isUnspacedScript(a) && isUnspacedScript(b)))
                result += QLatin1Char(' ');
        }
        result += piece;
    }
    return result.trimmed();
}

struct LiveTranscriptionSession::Wake
{
    std::coroutine_handle<> handle;

    // Resumes the waiting send loop, if it waits; on the session's own thread only.
    void fire()
    {
        if (auto waiting = std::exchange(handle, {}))
            waiting.resume();
    }

    // Not an aggregate: GCC 12 destroys an aggregate temporary in a co_await expression twice.
    struct Awaiter
    {
        explicit Awaiter(std::shared_ptr<Wake> wake)
            : wake(std::move(wake))
        {
        }
        std::shared_ptr<Wake> wake;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { wake->handle = waiting; }
        void await_resume() const noexcept { }
    };
};

LiveTranscriptionSession::LiveTranscriptionSession(std::shared_ptr<LiveTransport> transport,
    LiveSetup setup, std::shared_ptr<PCMRing> ring, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_transport(std::move(transport))
    , m_setup(std::move(setup))
    , m_ring(std::move(ring))
    , m_clock(clock)
    , m_traceID(FlowTrace::shared().session())
    , m_wake(std::make_shared<Wake>())
{
    connect(
        this, &LiveTranscriptionSession::commandQueued, this,
        [this] {
            {
                std::lock_guard lock(m_commandLock);
                m_wakePending = false;
            }
            m_wake->fire();
        },
        Qt::QueuedConnection);
}

LiveTranscriptionSession::~LiveTranscriptionSession()
{
    abort();
}

void LiveTranscriptionSession::enqueue(const QByteArray& chunk)
{
    m_ring->append(chunk);
    bool wake = false;
    {
        std::lock_guard lock(m_commandLock);
        if (m_commandsFinished)
            return;
        m_commands.push_back(Command::pcmAvailable);
        wake = !std::exchange(m_wakePending, true);
    }
    if (wake)
        emit commandQueued();
}

std::optional<LiveTranscriptionSession::Command> LiveTranscriptionSession::takeCommand()
{
    std::lock_guard lock(m_commandLock);
    if (m_commands.empty())
        return std::nullopt;
    const Command command = m_commands.front();
    m_commands.pop_front();
    return command;
}

qint64 LiveTranscriptionSession::acceptedBytes() const
{
    return m_ring->acceptedBytes();
}

void LiveTranscriptionSession::fail(const QString& text)
{
    if (!m_failure)
        m_failure = text;
}

void LiveTranscriptionSession::mark(const QString& name)
{
    FlowTrace::shared().markSession(name, m_traceID, FlowTrace::uptimeNanoseconds());
}

void LiveTranscriptionSession::logDecision(const QString& reason)
{
    mark(QStringLiteral("liveDecided:%1 maxGap %2ms").arg(reason).arg(m_maxGapAfterEndMs));
}

QCoro::Task<tl::expected<void, LiveTranscriptionSession::StartError>>
LiveTranscriptionSession::start(double setupTimeout, QStringList extraVocabulary, SendScope scope)
{
    QPointer<LiveTranscriptionSession> self(this);
    std::shared_ptr<LiveTransport> transport = m_transport;
    auto connected = co_await transport->connect();
    if (!self)
        co_return tl::make_unexpected(StartError(LiveError::setupTimedOut()));
    if (!connected)
        co_return tl::make_unexpected(startError(connected.error()));

    const QStringList screenTerms
        = ContextHints::forRequest(extraVocabulary, m_setup.customVocabulary, screenTermBytes);
    SendLedger::noteTranscription(scope, SentItem::Kind::audioStream, transport->host(),
        m_setup.model, int(m_setup.customVocabulary.size()), int(screenTerms.size()), screenTerms);

    LiveSetup sent = m_setup;
    sent.customVocabulary += screenTerms;
    auto setupSent = co_await transport->send(LiveProtocol::setupFrame(sent));
    if (!self)
        co_return tl::make_unexpected(StartError(LiveError::setupTimedOut()));
    if (!setupSent)
        co_return tl::make_unexpected(startError(setupSent.error()));

    const qint64 limit = nowMs() + qint64(setupTimeout * 1000);
    while (nowMs() < limit) {
        const qint64 remaining = limit - nowMs();
        if (remaining <= 0)
            break;
        // The receive races the remaining time; a receive that loses is abandoned and what it
        // later brings is dropped.
        using Received = typename decltype(transport->receive())::value_type;
        struct Race
        {
            std::optional<Received> received;
        };
        auto race = std::make_shared<Race>();
        CancelToken received;
        [](std::shared_ptr<LiveTransport> source, std::shared_ptr<Race> shared,
            CancelToken done) -> QCoro::Task<void> {
            auto message = co_await source->receive();
            shared->received.emplace(std::move(message));
            done.cancel();
        }(transport, race, received);
        if (!race->received)
            co_await m_clock.sleep(std::chrono::milliseconds(remaining), received);
        if (!self)
            co_return tl::make_unexpected(StartError(LiveError::setupTimedOut()));
        if (!race->received)
            co_return tl::make_unexpected(StartError(LiveError::setupTimedOut()));
        auto& message = *race->received;
        if (!message)
            co_return tl::make_unexpected(startError(message.error()));
        const auto event = LiveProtocol::decode(*message);
        if (event && event->kind == LiveEvent::Case::failed)
            co_return tl::make_unexpected(StartError(LiveError::refused(event->text)));
        if (event && event->kind == LiveEvent::Case::setupComplete) {
            m_didSetup = true;
            break;
        }
    }
    if (!m_didSetup)
        co_return tl::make_unexpected(StartError(LiveError::setupTimedOut()));

    auto started = co_await transport->send(LiveProtocol::activityStartFrame());
    if (!self)
        co_return tl::make_unexpected(StartError(LiveError::setupTimedOut()));
    if (!started)
        co_return tl::make_unexpected(startError(started.error()));
    startReceiving();
    co_return {};
}

void LiveTranscriptionSession::startReceiving()
{
    if (m_closed)
        return;
    runReceiveLoop();
    runSendLoop();
}

QCoro::Task<void> LiveTranscriptionSession::runSendLoop()
{
    QPointer<LiveTranscriptionSession> self(this);
    std::shared_ptr<LiveTransport> transport = m_transport;
    std::shared_ptr<PCMRing> ring = m_ring;
    const std::shared_ptr<Wake> wake = m_wake;
    for (;;) {
        std::optional<Command> command = takeCommand();
        if (!command) {
            {
                std::lock_guard lock(m_commandLock);
                if (m_commandsFinished && m_commands.empty())
                    co_return;
            }
            co_await Wake::Awaiter(wake);
            if (!self || m_closed)
                co_return;
            continue;
        }
        if (m_closed)
            co_return;
        for (const QByteArray& chunk : ring->drain()) {
            auto sent = co_await transport->send(LiveProtocol::audioFrame(chunk));
            if (!self || m_closed)
                co_return;
            if (!sent) {
                fail(QStringLiteral("send failed: ") + errorText(sent.error()));
                co_return;
            }
            ring->markAccepted(chunk.size());
        }
        if (*command == Command::endActivity) {
            m_activityEndSent = true;
            auto sent = co_await transport->send(LiveProtocol::activityEndFrame());
            if (!self)
                co_return;
            if (!sent)
                fail(QStringLiteral("activityEnd failed: ") + errorText(sent.error()));
            m_activityEndFlushed = true;
            mark(QStringLiteral("liveEndFlushed"));
            co_return;
        }
    }
}

QCoro::Task<void> LiveTranscriptionSession::runReceiveLoop()
{
    QPointer<LiveTranscriptionSession> self(this);
    std::shared_ptr<LiveTransport> transport = m_transport;
    for (;;) {
        if (m_closed)
            co_return;
        auto data = co_await transport->receive();
        if (!self || m_closed)
            co_return;
        if (!data) {
            fail(QStringLiteral("receive failed: ") + errorText(data.error()));
            co_return;
        }
        const qint64 now = nowMs();
        if (m_activityEndSent && m_lastFrameAt)
            m_maxGapAfterEndMs = std::max(m_maxGapAfterEndMs, now - *m_lastFrameAt);
        m_lastFrameAt = now;
        for (const LiveEvent& event : LiveProtocol::decodeAll(*data)) {
            switch (event.kind) {
            case LiveEvent::Case::final:
                m_finals.append(event.text);
                m_heardAnything = true;
                m_latestPartial.clear();
                if (m_activityEndSent) {
                    ++m_finalsAfterEnd;
                    mark(QStringLiteral("liveFinal"));
                }
                break;
            case LiveEvent::Case::partial:
                m_latestPartial = event.text;
                m_heardAnything = true;
                emit partialTranscript(event.text);
                if (!self)
                    co_return;
                break;
            case LiveEvent::Case::turnComplete:
                if (m_activityEndSent && !m_turnCompleteAfterEnd) {
                    m_turnCompleteAfterEnd = true;
                    m_turnCompleteAt = nowMs();
                    mark(QStringLiteral("turnComplete"));
                }
                break;
            case LiveEvent::Case::setupComplete:
                break;
            case LiveEvent::Case::failed:
                fail(event.text);
                co_return;
            case LiveEvent::Case::goAway:
                fail(QStringLiteral("server sent goAway"));
                co_return;
            }
        }
    }
}

QCoro::Task<LiveOutcome> LiveTranscriptionSession::finish(double deadline)
{
    QPointer<LiveTranscriptionSession> self(this);
    if (!m_didSetup)
        co_return LiveOutcome::unusable(QStringLiteral("setup never completed"));
    if (m_failure) {
        abort();
        co_return LiveOutcome::unusable(*m_failure);
    }
    {
        std::lock_guard lock(m_commandLock);
        m_commands.push_back(Command::endActivity);
        m_commandsFinished = true;
    }
    m_wake->fire();

    const qint64 flushLimit = nowMs() + flushLimitMs;
    while (!m_activityEndFlushed && !m_failure && nowMs() < flushLimit) {
        co_await m_clock.sleep(std::chrono::milliseconds(flushPollMs));
        if (!self)
            co_return LiveOutcome::unusable(QStringLiteral("closed"));
    }
    if (m_failure) {
        abort();
        co_return LiveOutcome::unusable(*m_failure);
    }
    if (!m_activityEndFlushed) {
        abort();
        co_return LiveOutcome::unusable(QStringLiteral("activityEnd never flushed"));
    }

    const qint64 start = nowMs();
    const qint64 settleDeadline = start + qint64(deadline * 1000);
    bool decided = false;
    QString reason = QStringLiteral("deadline");
    for (;;) {
        if (m_failure || nowMs() >= settleDeadline)
            break;
        const qint64 now = nowMs();
        const qint64 lastFrame = m_lastFrameAt.value_or(std::numeric_limits<qint64>::min() / 2);
        if (m_turnCompleteAfterEnd) {
            if (now - std::max(m_turnCompleteAt, lastFrame) >= quietAfterTurnCompleteMs) {
                decided = true;
                reason = QStringLiteral("turnComplete");
                break;
            }
        } else if (m_finalsAfterEnd > 0) {
            if (m_latestPartial.isEmpty() && now - lastFrame >= quietAfterFinalMs) {
                decided = true;
                reason = QStringLiteral("settleQuiet");
                break;
            }
        } else if (now - std::max(start, lastFrame)
            >= (m_heardAnything ? giveUpHeardMs : giveUpSilentMs)) {
            logDecision(QStringLiteral("giveUp"));
            abort();
            co_return LiveOutcome::unusable(
                QStringLiteral("server went quiet without finishing the turn"));
        }
        co_await m_clock.sleep(std::chrono::milliseconds(settlePollMs));
        if (!self)
            co_return LiveOutcome::unusable(QStringLiteral("closed"));
    }
    logDecision(reason);
    abort();

    if (m_failure)
        co_return LiveOutcome::unusable(*m_failure);
    if (m_finals.isEmpty())
        co_return LiveOutcome::unusable(QStringLiteral("no final transcript before deadline"));
    if (m_ring->droppedBytes() > 0)
        co_return LiveOutcome::unusable(
            QStringLiteral("dropped %1 chunks — stream is truncated").arg(m_ring->droppedChunks()));
    if (decided && m_latestPartial.isEmpty()) {
        const QString text = joinLiveFinals(m_finals);
        if (text.isEmpty())
            co_return LiveOutcome::unusable(QStringLiteral("final transcript was empty"));
        co_return LiveOutcome::completed(text);
    }
    co_return LiveOutcome::unusable(QStringLiteral("turn never completed"));
}

void LiveTranscriptionSession::abort()
{
    if (m_closed)
        return;
    m_closed = true;
    {
        std::lock_guard lock(m_commandLock);
        m_commandsFinished = true;
    }
    // The send loop wakes, sees the session closed and ends.
    m_wake->fire();
    emit partialsFinished();
    m_transport->close();
}

} // namespace lumavert
