#include "core/cloud/LiveStats.h"

#include "platform/Clock.h"

#include <cmath>
#include <mutex>

namespace lumavert {

namespace {

const QString kAttempts = QStringLiteral("liveAttempts");
const QString kSuccesses = QStringLiteral("liveSuccesses");
const QString kStreak = QStringLiteral("liveConsecutiveFailures");
const QString kLastFailureAt = QStringLiteral("liveLastFailureAt");

QString fallbackKey(LiveStats::Fallback fallback)
{
    return QStringLiteral("liveFallback_") + LiveStats::rawValue(fallback);
}

// Live attempts end on several tasks at once; each update is a read followed by a write, so
// they take turns or an increment could be lost.
std::mutex& updateMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

QString LiveStats::rawValue(Fallback fallback)
{
    switch (fallback) {
    case Fallback::neverOpened:
        return QStringLiteral("neverOpened");
    case Fallback::droppedMidSession:
        return QStringLiteral("droppedMidSession");
    case Fallback::truncated:
        return QStringLiteral("truncated");
    case Fallback::noFinal:
        return QStringLiteral("noFinal");
    case Fallback::turnIncomplete:
        return QStringLiteral("turnIncomplete");
    }
    return {};
}

std::optional<LiveStats::Fallback> LiveStats::fallbackFromRaw(const QString& raw)
{
    for (Fallback f : allFallbacks)
        if (rawValue(f) == raw)
            return f;
    return std::nullopt;
}

QString LiveStats::summaryPhrase(Fallback fallback)
{
    switch (fallback) {
    case Fallback::neverOpened:
        return QStringLiteral("the connection could not be opened");
    case Fallback::droppedMidSession:
        return QStringLiteral("the connection dropped mid-sentence");
    case Fallback::truncated:
        return QStringLiteral("audio arrived faster than it could be sent");
    case Fallback::noFinal:
        return QStringLiteral("the transcript did not arrive in time");
    case Fallback::turnIncomplete:
        return QStringLiteral("Gemini didn't confirm the end of what you said");
    }
    return {};
}

LiveStats::LiveStats(std::shared_ptr<UserDefaults> defaults, std::function<QDateTime()> now)
    : m_defaults(std::move(defaults))
    , m_now(std::move(now))
{
    if (!m_now)
        m_now = [] { return Clock::system().now(); };
}

qint64 LiveStats::counter(const QString& key) const
{
    return m_defaults->lenientInteger(key);
}

void LiveStats::add(const QString& key, qint64 amount)
{
    m_defaults->set(key, QVariant::fromValue<qint64>(counter(key) + amount));
}

void LiveStats::recordSuccess()
{
    std::lock_guard lock(updateMutex());
    add(kAttempts, 1);
    add(kSuccesses, 1);
    m_defaults->set(kStreak, QVariant::fromValue<qint64>(0));
}

void LiveStats::recordFallback(Fallback reason)
{
    std::lock_guard lock(updateMutex());
    add(kAttempts, 1);
    add(fallbackKey(reason), 1);
    add(kStreak, 1);
    m_defaults->set(kLastFailureAt, double(m_now().toMSecsSinceEpoch()) / 1000.0);
}

void LiveStats::clearStreak()
{
    std::lock_guard lock(updateMutex());
    m_defaults->set(kStreak, QVariant::fromValue<qint64>(0));
}

bool LiveStats::shouldStopTrying() const
{
    if (consecutiveFailures() < failureLimit)
        return false;
    const double last = m_defaults->number(kLastFailureAt).value_or(0);
    const double now = double(m_now().toMSecsSinceEpoch()) / 1000.0;
    return now - last < cooldown;
}

qint64 LiveStats::consecutiveFailures() const
{
    return counter(kStreak);
}
qint64 LiveStats::attempts() const
{
    return counter(kAttempts);
}
qint64 LiveStats::successes() const
{
    return counter(kSuccesses);
}

std::optional<QString> LiveStats::summary() const
{
    const qint64 tries = attempts();
    if (tries < 1)
        return std::nullopt;
    const qint64 used = successes();
    const auto percent = qint64(std::round(double(used) / double(tries) * 100.0));
    QString text = QStringLiteral("Used live for %1 of the last %2 dictations (%3%).")
                       .arg(used)
                       .arg(tries)
                       .arg(percent);
    std::optional<Fallback> top;
    qint64 topCount = 0;
    for (Fallback f : allFallbacks) {
        const qint64 count = counter(fallbackKey(f));
        if (count > topCount) {
            top = f;
            topCount = count;
        }
    }
    if (top && used < tries) {
        // "Most" of a single one reads wrong.
        const QString who = tries - used > 1 ? QStringLiteral(" Most fell back because ")
            : used > 0                       ? QStringLiteral(" The other fell back because ")
                                             : QStringLiteral(" It fell back because ");
        text += who + summaryPhrase(*top) + QLatin1Char('.');
    }
    return text;
}

LiveStats::Fallback LiveStats::classify(const QString& reason)
{
    const QString text = reason.toLower();
    const auto any = [&text](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (text.contains(QLatin1String(w)))
                return true;
        return false;
    };
    if (any({ "truncated", "dropped" }))
        return Fallback::truncated;
    if (any({ "setup", "connect", "refused" }))
        return Fallback::neverOpened;
    if (any({ "no final", "empty" }))
        return Fallback::noFinal;
    if (any({ "turn never completed", "went quiet" }))
        return Fallback::turnIncomplete;
    return Fallback::droppedMidSession;
}

} // namespace lumavert
