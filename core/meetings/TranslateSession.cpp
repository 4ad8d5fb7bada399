#include "core/meetings/TranslateSession.h"

#include "base/HandOver.h"
#include "base/Log.h"
#include "platform/Clock.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace lumavert {

TranslateSession::TranslateSession(
    QString target, Connector connector, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_connector(std::move(connector))
    , m_clock(clock)
    , m_retryAfterMs(std::numeric_limits<qint64>::min())
{
}

TranslateSession::~TranslateSession()
{
    stop();
}

qint64 TranslateSession::nowMs() const
{
    return m_clock.monotonicMs();
}

double TranslateSession::level(const QByteArray& chunk)
{
    const qsizetype samples = chunk.size() / 2;
    if (samples < 1)
        return 0;
    double sum = 0;
    for (qsizetype i = 0; i < samples; ++i) {
        qint16 sample = 0;
        std::memcpy(&sample, chunk.constData() + 2 * i, 2);
        sum += double(sample) * double(sample);
    }
    return std::sqrt(sum / double(samples));
}

QByteArray TranslateSession::amplify(const QByteArray& chunk, double gain)
{
    if (!(gain > 1.05))
        return chunk;
    QByteArray out = chunk;
    const qsizetype samples = out.size() / 2;
    for (qsizetype i = 0; i < samples; ++i) {
        qint16 sample = 0;
        std::memcpy(&sample, out.constData() + 2 * i, 2);
        const double scaled = std::clamp(double(sample) * gain, -32767.0, 32767.0);
        const auto result = qint16(std::trunc(scaled));
        std::memcpy(out.data() + 2 * i, &result, 2);
    }
    return out;
}

QString TranslateSession::errorText(const QString& reason)
{
    const QString lower = reason.toLower();
    const auto holds = [&](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(),
            [&](const char* word) { return lower.contains(QLatin1String(word)); });
    };
    if (holds({ "api key", "permission" }))
        return QStringLiteral("Translation stopped: Gemini didn't accept your key.");
    if (holds({ "quota", "exhausted", "429" }))
        return QStringLiteral("Translation paused: your Gemini key reached its limit.");
    return QStringLiteral(
        "Translation can't reach Gemini right now. It tries again when someone speaks.");
}

qint64 TranslateSession::retryDelayMs(int failures)
{
    switch (failures) {
    case 1:
        return 2000;
    case 2:
        return 5000;
    case 3:
        return 15000;
    default:
        return 30000;
    }
}

void TranslateSession::report(const TranslateStatus& status)
{
    emit statusChanged(status);
}

void TranslateSession::feed(const QByteArray& chunk)
{
    {
        std::lock_guard lock(m_fedLock);
        m_fed.push_back(chunk);
        if (m_handOffPosted)
            return;
        m_handOffPosted = true;
    }
    // One hand-off drains everything queued so far, so chunks keep their order.
    postTo(this, [this] { drainFed(); });
}

void TranslateSession::drainFed()
{
    std::deque<QByteArray> chunks;
    {
        std::lock_guard lock(m_fedLock);
        chunks.swap(m_fed);
        m_handOffPosted = false;
    }
    for (const QByteArray& chunk : chunks)
        send(chunk);
}

void TranslateSession::trimHeld()
{
    const size_t keep = size_t(m_connecting ? heldWhileConnecting : heldWhileIdle);
    while (m_held.size() > keep)
        m_held.pop_front();
}

void TranslateSession::send(const QByteArray& chunk)
{
    if (m_stopped)
        return;
    const double chunkLevel = level(chunk);
    m_levels.push_back(chunkLevel);
    while (m_levels.size() > size_t(levelWindow))
        m_levels.pop_front();
    std::vector<double> sorted(m_levels.begin(), m_levels.end());
    std::sort(sorted.begin(), sorted.end());
    const double floor = sorted[sorted.size() / 10];
    const double threshold = std::max(3 * floor, minimumThreshold);
    const bool voice = chunkLevel > threshold;
    const qint64 now = nowMs();
    if (voice) {
        m_lastVoiceMs = now;
        m_voiceLevel = m_voiceLevel == 0 ? chunkLevel : 0.9 * m_voiceLevel + 0.1 * chunkLevel;
    }
    const double gain
        = std::min(40.0, m_voiceLevel <= 1 ? 2500.0 : std::max(1.0, 2500 / m_voiceLevel));
    QByteArray message = LiveTranslateProtocol::audioFrame(amplify(chunk, gain));

    if (m_live) {
        if (!m_lastVoiceMs || now - *m_lastVoiceMs > silenceCloseMs) {
            idle();
            return;
        }
        m_outbox.push_back(std::move(message));
        if (!m_pumping)
            pump();
        return;
    }
    m_held.push_back(std::move(message));
    trimHeld();
    if (voice)
        connect(QStringLiteral("voice"));
}

QCoro::Task<void> TranslateSession::pump()
{
    QPointer self(this);
    m_pumping = true;
    while (!m_outbox.empty() && m_live && !m_stopped) {
        const std::shared_ptr<LiveTransport> connection = m_live;
        QByteArray message = std::move(m_outbox.front());
        m_outbox.pop_front();
        const auto sent = co_await connection->send(message);
        if (!self)
            co_return;
        if (sent || connection != m_live)
            continue;
        // The failed connection is not closed here: its receive loop still reads what it sends.
        m_held.push_back(std::move(message));
        for (QByteArray& rest : m_outbox)
            m_held.push_back(std::move(rest));
        m_outbox.clear();
        m_live.reset();
        trimHeld();
        connect(QStringLiteral("send failed"));
    }
    m_pumping = false;
}

QCoro::Task<void> TranslateSession::connect(QString reason)
{
    if (m_connecting || m_stopped || nowMs() < m_retryAfterMs)
        co_return;
    QPointer self(this);
    m_connecting = true;
    if (!m_live)
        report(TranslateStatus::connecting());
    const int number = ++m_connections;
    const std::shared_ptr<LiveTransport> connection = m_connector();
    const qint64 startedAt = nowMs();
    const auto opened = co_await connection->connect();
    if (!self)
        co_return;
    if (!opened) {
        connectionFailed(connection, QStringLiteral("couldn't connect"));
        m_connecting = false;
        co_return;
    }
    const auto setUp
        = co_await connection->send(LiveTranslateProtocol::setupFrame(m_target, m_handle));
    if (!self)
        co_return;
    if (!setUp) {
        connectionFailed(connection, QStringLiteral("couldn't connect"));
        m_connecting = false;
        co_return;
    }
    receive(connection, number);
    Clock& clock = m_clock;
    while (!m_ready.contains(number) && !m_stopped && nowMs() - startedAt < setupWaitMs) {
        co_await clock.sleep(std::chrono::milliseconds(setupPollMs));
        if (!self)
            co_return;
    }
    if (m_ready.contains(number) && !m_stopped) {
        m_failures = 0;
        std::shared_ptr<LiveTransport> previous = std::exchange(m_live, connection);
        m_liveID = number;
        // Held audio goes first, oldest first, ahead of anything queued for the old socket.
        for (auto it = m_held.rbegin(); it != m_held.rend(); ++it)
            m_outbox.push_front(std::move(*it));
        m_held.clear();
        if (!m_pumping)
            pump();
        report(TranslateStatus::live());
        qCInfo(Log::session(), "translate: connection %d live (%s, %lld ms)", number,
            qUtf8Printable(reason), nowMs() - startedAt);
        if (previous) {
            // Its remaining text still arrives until it is closed.
            [](std::shared_ptr<LiveTransport> old, Clock& timer) -> QCoro::Task<void> {
                co_await timer.sleep(std::chrono::milliseconds(replacedCloseMs));
                old->close();
            }(std::move(previous), clock);
        }
    } else {
        QString why = connection->closeDescription().value_or(QString());
        if (why.isEmpty())
            why = QStringLiteral("no answer");
        connectionFailed(connection, why);
    }
    m_connecting = false;
}

QCoro::Task<void> TranslateSession::receive(std::shared_ptr<LiveTransport> connection, int number)
{
    QPointer self(this);
    while (true) {
        const auto message = co_await connection->receive();
        if (!self)
            co_return;
        if (!message)
            break;
        for (const Event& event : LiveTranslateProtocol::decode(*message)) {
            switch (event.kind) {
            case Event::Case::heard:
            case Event::Case::translated:
                emit eventArrived(event);
                break;
            case Event::Case::audio:
                break;
            case Event::Case::resumable:
                m_handle = event.text;
                break;
            case Event::Case::failed:
                qCCritical(Log::session(), "translate: %s", qUtf8Printable(event.text));
                break;
            case Event::Case::setupComplete:
                m_ready.insert(number);
                break;
            case Event::Case::goAway:
                if (number == m_liveID)
                    connect(QStringLiteral("go away"));
                break;
            }
            if (!self)
                co_return;
        }
    }
    if (number != m_liveID || connection != m_live || m_stopped)
        co_return;
    m_live.reset();
    if (m_lastVoiceMs && nowMs() - *m_lastVoiceMs < silenceCloseMs)
        connect(QStringLiteral("closed"));
    else
        report(TranslateStatus::waiting());
}

void TranslateSession::connectionFailed(
    const std::shared_ptr<LiveTransport>& connection, const QString& reason)
{
    connection->close();
    ++m_failures;
    m_retryAfterMs = nowMs() + retryDelayMs(m_failures);
    qCCritical(Log::session(), "translate: connection failed (%s)", qUtf8Printable(reason));
    if (m_failures >= failuresBeforeShown)
        report(TranslateStatus::failed(errorText(reason)));
    else if (!m_live)
        report(TranslateStatus::waiting());
}

void TranslateSession::idle()
{
    if (m_live)
        m_live->close();
    m_live.reset();
    m_held.clear();
    m_outbox.clear();
    report(TranslateStatus::waiting());
}

void TranslateSession::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    if (m_live)
        m_live->close();
    m_live.reset();
    m_held.clear();
    m_outbox.clear();
}

} // namespace lumavert
