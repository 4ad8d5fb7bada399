#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace lumavert {

// A repeating timer for views that step a picture a few times a second. QML's Timer rides the
// animation clock, which wakes the process sixty times a second for as long as any one runs;
// this one wakes only when it fires. Running clocks of one interval share one timer, so the
// island, the recorder card, the meeting's level meter and any other picture of that rate step
// in the same wake-up and their windows draw side by side, not each on a wake-up of its own.
class GlanceClock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)

public:
    explicit GlanceClock(QObject* parent = nullptr);
    ~GlanceClock() override;

    int interval() const { return m_interval; }
    void setInterval(int ms);
    bool isRunning() const { return m_running; }
    void setRunning(bool running);
    // A leading clock steps before the others of its beat: what it reads (the levels) is then
    // drawn in the same step, not one later.
    bool isLeading() const { return m_leading; }
    void setLeading(bool leading);

    // How many timers the running clocks use between them, for tests.
    static int beatsInUse();
    // Steps the running clocks of `interval` at once, as their timer does; false when none runs.
    // For tests, which step beats without waiting for them.
    static bool stepBeat(int interval);

signals:
    void triggered();
    void intervalChanged();
    void runningChanged();

private:
    void join();
    void leave();

    int m_interval = 1000;
    bool m_running = false;
    bool m_leading = false;
    bool m_joined = false;
};

} // namespace lumavert
