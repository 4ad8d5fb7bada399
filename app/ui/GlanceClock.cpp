#include "app/ui/GlanceClock.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace lumavert {
namespace {

struct Beat
{
    QTimer* timer = nullptr;
    // Leading clocks first, each group in the order it joined.
    std::vector<GlanceClock*> clocks;
};

// Views live on the main thread alone, so the beats need no lock.
QHash<int, Beat>& beats()
{
    static QHash<int, Beat> all;
    return all;
}

void step(int interval)
{
    const auto found = beats().find(interval);
    if (found == beats().end())
        return;
    // A step may stop, retime or delete any clock, this beat's last among them.
    std::vector<QPointer<GlanceClock>> clocks(found->clocks.begin(), found->clocks.end());
    for (const QPointer<GlanceClock>& clock : clocks) {
        const auto still = beats().find(interval);
        if (clock && still != beats().end()
            && std::find(still->clocks.begin(), still->clocks.end(), clock.data())
                != still->clocks.end())
            emit clock->triggered();
    }
}

} // namespace

GlanceClock::GlanceClock(QObject* parent)
    : QObject(parent)
{
}

GlanceClock::~GlanceClock()
{
    leave();
}

int GlanceClock::beatsInUse()
{
    return int(beats().size());
}

bool GlanceClock::stepBeat(int interval)
{
    if (!beats().contains(interval))
        return false;
    step(interval);
    return true;
}

void GlanceClock::setInterval(int ms)
{
    ms = std::max(ms, 1);
    if (ms == m_interval)
        return;
    leave();
    m_interval = ms;
    if (m_running)
        join();
    emit intervalChanged();
}

void GlanceClock::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    if (running)
        join();
    else
        leave();
    emit runningChanged();
}

void GlanceClock::setLeading(bool leading)
{
    if (leading == m_leading)
        return;
    leave();
    m_leading = leading;
    if (m_running)
        join();
}

void GlanceClock::join()
{
    Beat& beat = beats()[m_interval];
    if (!beat.timer) {
        beat.timer = new QTimer;
        beat.timer->setInterval(m_interval);
        QObject::connect(
            beat.timer, &QTimer::timeout, beat.timer, [interval = m_interval] { step(interval); });
        beat.timer->start();
    }
    // A clock that joins a running beat takes its next step with the others, a little sooner
    // than a whole interval from now: the picture cannot tell.
    const auto at = m_leading ? std::find_if(beat.clocks.begin(), beat.clocks.end(),
                        [](const GlanceClock* clock) { return !clock->m_leading; })
                              : beat.clocks.end();
    beat.clocks.insert(at, this);
    m_joined = true;
}

void GlanceClock::leave()
{
    if (!m_joined)
        return;
    m_joined = false;
    const auto found = beats().find(m_interval);
    if (found == beats().end())
        return;
    std::erase(found->clocks, this);
    if (!found->clocks.empty())
        return;
    // Not deleted here: the last clock may leave from within the timer's own signal.
    found->timer->stop();
    found->timer->deleteLater();
    beats().erase(found);
}

} // namespace lumavert
