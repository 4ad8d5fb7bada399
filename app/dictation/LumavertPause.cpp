#include "app/dictation/LumavertPause.h"

#include <QPointer>
#include <QRegularExpression>

namespace lumavert {

namespace {

constexpr qint64 oneHourSeconds = 3600;
constexpr int morningHour = 8;

} // namespace

QDateTime LumavertPause::distantFuture()
{
    return QDateTime::fromSecsSinceEpoch(distantFutureSeconds, QTimeZone::utc());
}

LumavertPause::LumavertPause(std::shared_ptr<UserDefaults> defaults, Clock& clock, QTimeZone zone,
    QLocale locale, QObject* parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
    , m_clock(clock)
    , m_zone(std::move(zone))
    , m_locale(std::move(locale))
{
    // A stored end that has passed stays stored until the next persist().
    if (const auto seconds = m_defaults->number(QString::fromLatin1(defaultsKey));
        seconds && *seconds > 0) {
        const QDateTime end
            = QDateTime::fromMSecsSinceEpoch(qint64(*seconds * 1000.0), QTimeZone::utc());
        if (end > m_clock.now())
            m_pausedUntil = end;
    }
    armExpiry();
}

LumavertPause::~LumavertPause()
{
    if (m_expiry)
        m_expiry->cancel();
}

LumavertPause& LumavertPause::shared()
{
    static LumavertPause* instance = new LumavertPause();
    return *instance;
}

void LumavertPause::setPausedUntil(std::optional<QDateTime> until)
{
    if (until)
        until = until->toUTC();
    if (until == m_pausedUntil)
        return;
    m_pausedUntil = until;
    emit pausedUntilChanged();
}

bool LumavertPause::isPaused() const
{
    return m_pausedUntil && *m_pausedUntil > m_clock.now();
}

QString LumavertPause::refusal() const
{
    return label() + QStringLiteral(" — resume from the tray or the Lumavert window");
}

QString LumavertPause::label() const
{
    if (!isPaused())
        return {};
    if (*m_pausedUntil == distantFuture())
        return QStringLiteral("Paused");
    const QDateTime end = m_pausedUntil->toTimeZone(m_zone);
    if (end.date() == m_clock.now().toTimeZone(m_zone).date()) {
        // Some short formats (the C locale's among them) carry seconds, which a pause has not.
        static const QRegularExpression seconds(QStringLiteral("[:.,]?s+"));
        const QString minutes = m_locale.timeFormat(QLocale::ShortFormat).remove(seconds);
        return QStringLiteral("Paused until ") + m_locale.toString(end.time(), minutes);
    }
    return QStringLiteral("Paused until tomorrow");
}

QDateTime LumavertPause::endOf(Duration duration, const QDateTime& now) const
{
    switch (duration) {
    case Duration::oneHour:
        return now.addSecs(oneHourSeconds);
    case Duration::untilTomorrow: {
        // Wall time on the next calendar day: a day is not 86400 s when the clocks change.
        const QDate tomorrow = now.toTimeZone(m_zone).date().addDays(1);
        const QDateTime morning(tomorrow, QTime(morningHour, 0), m_zone);
        return morning.isValid() ? morning : tomorrow.startOfDay(m_zone);
    }
    case Duration::indefinitely:
        return distantFuture();
    }
    return distantFuture();
}

void LumavertPause::pause(Duration duration, const QDateTime& now)
{
    setPausedUntil(endOf(duration, now));
    persist();
}

void LumavertPause::persist()
{
    const QString key = QString::fromLatin1(defaultsKey);
    if (!m_pausedUntil)
        m_defaults->remove(key);
    else
        m_defaults->set(key, double(m_pausedUntil->toMSecsSinceEpoch()) / 1000.0);
    armExpiry();
}

void LumavertPause::armExpiry()
{
    if (m_expiry)
        std::exchange(m_expiry, std::nullopt)->cancel();
    if (!m_pausedUntil || *m_pausedUntil == distantFuture())
        return;
    const qint64 remainingMs = m_clock.now().msecsTo(*m_pausedUntil);
    if (remainingMs <= 0)
        return;
    CancelToken token;
    m_expiry = token;
    runExpiry(std::chrono::milliseconds(remainingMs) + expiryGrace, token);
}

QCoro::Task<> LumavertPause::runExpiry(std::chrono::milliseconds delay, CancelToken token)
{
    QPointer<LumavertPause> self(this);
    const bool elapsed = co_await m_clock.sleep(delay, token);
    if (!elapsed || token.isCancelled() || !self)
        co_return;
    m_expiry.reset();
    setPausedUntil(std::nullopt);
    persist();
}

} // namespace lumavert
