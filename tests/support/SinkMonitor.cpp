#include "tests/support/SinkMonitor.h"

#include "tests/support/TestSupport.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace lumavert::test {

SinkMonitor::SinkMonitor()
    : m_lock(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/lumavert-pulse-tests.lock")
{
}

SinkMonitor::~SinkMonitor()
{
    if (m_recorder.state() != QProcess::NotRunning) {
        m_recorder.kill();
        m_recorder.waitForFinished();
    }
    if (m_locked)
        m_lock.unlock();
}

bool SinkMonitor::prepare()
{
    m_locked = m_lock.tryLock(100000);
    if (!m_locked)
        return false;
    pactl({ "set-default-sink", "lumavert_null" });
    pactl({ "set-sink-mute", "lumavert_null", "0" });
    pactl({ "set-sink-volume", "lumavert_null", "100%" });
    return true;
}

bool SinkMonitor::record()
{
    m_recorder.start(QStringLiteral("parec"),
        { "--device=lumavert_null.monitor", "--raw", "--format=s16le", "--channels=1",
            QStringLiteral("--rate=%1").arg(rate), "--latency-msec=10" });
    if (!m_recorder.waitForStarted())
        return false;
    return spinUntil(
        [&] {
            m_recording += m_recorder.readAllStandardOutput();
            return m_recording.size() > rate / 10;
        },
        15000);
}

void SinkMonitor::recordUntilQuiet(int frames)
{
    spinUntil(
        [&] {
            m_recording += m_recorder.readAllStandardOutput();
            const auto* samples = reinterpret_cast<const qint16*>(m_recording.constData());
            const qsizetype count = m_recording.size() / 2;
            qsizetype last = count;
            while (last > 0 && std::abs(samples[last - 1]) <= quiet)
                --last;
            return last > 0 && count - last >= frames;
        },
        15000);
}

std::vector<qint16> SinkMonitor::loudFrames() const
{
    const auto* samples = reinterpret_cast<const qint16*>(m_recording.constData());
    std::vector<qint16> loud;
    std::copy_if(samples, samples + m_recording.size() / 2, std::back_inserter(loud),
        [](qint16 s) { return std::abs(s) > quiet; });
    return loud;
}

QString SinkMonitor::pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int SinkMonitor::ownSinkInputs()
{
    const QString pid = QString::number(QCoreApplication::applicationPid());
    return int(pactl({ QStringLiteral("list"), QStringLiteral("sink-inputs") })
                   .count(QStringLiteral("application.process.id = \"%1\"").arg(pid)));
}

QByteArray SinkMonitor::ramp(int frames, qint16 from)
{
    QByteArray samples(qsizetype(frames) * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(samples.data());
    for (int i = 0; i < frames; ++i)
        out[i] = qint16(from + i);
    return samples;
}

} // namespace lumavert::test
