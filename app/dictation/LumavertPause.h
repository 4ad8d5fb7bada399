#pragma once

#include "base/CancelToken.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QTimeZone>

#include <memory>
#include <optional>

namespace lumavert {

// The pause of dictation: until a moment, or until the user resumes. It stops nothing itself;
// the dictation controller asks it before acting on the talk key and hands-free requests.
class LumavertPause final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool paused READ isPaused NOTIFY pausedUntilChanged)
    Q_PROPERTY(QString label READ label NOTIFY pausedUntilChanged)

public:
    enum class Duration { oneHour, untilTomorrow, indefinitely };
    static constexpr Duration allDurations[]
        = { Duration::oneHour, Duration::untilTomorrow, Duration::indefinitely };

    static constexpr const char* defaultsKey = "pausedUntil";
    // An indefinite pause, stored as this many seconds since 1970.
    static constexpr qint64 distantFutureSeconds = 64092211200;
    static QDateTime distantFuture();
    // The timer ends a timed pause this long after its end.
    static constexpr std::chrono::milliseconds expiryGrace { 500 };

    // `zone` is the calendar "today" and "tomorrow" are counted in; `locale` formats the label.
    explicit LumavertPause(std::shared_ptr<UserDefaults> defaults = UserDefaults::standard(),
        Clock& clock = Clock::system(), QTimeZone zone = QTimeZone::systemTimeZone(),
        QLocale locale = QLocale(), QObject* parent = nullptr);
    ~LumavertPause() override;

    static LumavertPause& shared();

    std::optional<QDateTime> pausedUntil() const { return m_pausedUntil; }
    // Callers that change it directly call persist() afterwards; nil and persist() resume.
    void setPausedUntil(std::optional<QDateTime> until);

    bool isPaused() const;
    // "" while not paused, "Paused", "Paused until 3:00 PM" or "Paused until tomorrow".
    QString label() const;
    // What the pill says to a dictation asked for while paused.
    QString refusal() const;
    void pause(Duration duration, const QDateTime& now);
    void persist();

signals:
    void pausedUntilChanged();

private:
    void armExpiry();
    QCoro::Task<> runExpiry(std::chrono::milliseconds delay, CancelToken token);
    QDateTime endOf(Duration duration, const QDateTime& now) const;

    std::shared_ptr<UserDefaults> m_defaults;
    Clock& m_clock;
    QTimeZone m_zone;
    QLocale m_locale;
    std::optional<QDateTime> m_pausedUntil;
    std::optional<CancelToken> m_expiry;
};

} // namespace lumavert
