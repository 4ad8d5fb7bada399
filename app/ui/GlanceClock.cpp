#include "app/ui/GlanceClock.h"

#include <QHash>

#include <algorithm>

namespace lumavert {
namespace {

struct Beat
{
    QTimer* timer = nullptr;
    int clocks = 0;
};

// Views live on the main thread alone, so the beats need no lock.
QHash<int, Beat>& beats()
{
    static QHash<int, Beat> all;
    return all;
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

void GlanceClock::join()
{
    Beat& beat = beats()[m_interval];
    if (!beat.timer) {
        beat.timer = new QTimer;
        beat.timer->setInterval(m_interval);
        beat.timer->start();
    }
    ++beat.clocks;
    m_beat = beat.timer;
    // A clock that joins a running beat takes its next step with the others, a little sooner
    // than a whole interval from now: the picture cannot tell.
    m_step = connect(beat.timer, &QTimer::timeout, this, &GlanceClock::triggered);
}

void GlanceClock::leave()
{
    if (!m_beat)
        return;
    disconnect(m_step);
    m_beat = nullptr;
    const auto found = beats().find(m_interval);
    if (found == beats().end() || --found->clocks > 0)
        return;
    delete found->timer;
    beats().erase(found);
}

} // namespace lumavert
