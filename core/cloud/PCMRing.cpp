#include "core/cloud/PCMRing.h"

#include <cmath>
#include <limits>

namespace lumavert {

namespace {

qint64 capacityFor(double seconds)
{
    const double bytes = seconds * double(PCMRing::bytesPerSecond);
    // A capacity that is not a number or does not fit is a caller's mistake.
    Q_ASSERT(std::isfinite(bytes) && bytes < double(std::numeric_limits<qint64>::max()));
    if (!std::isfinite(bytes))
        return PCMRing::bytesPerSecond;
    const auto truncated = bytes >= double(std::numeric_limits<qint64>::max())
        ? std::numeric_limits<qint64>::max()
        : qint64(bytes);
    return truncated > PCMRing::bytesPerSecond ? truncated : PCMRing::bytesPerSecond;
}

} // namespace

PCMRing::PCMRing(double seconds)
    : m_capacityBytes(capacityFor(seconds))
{
}

void PCMRing::append(const QByteArray& chunk)
{
    if (chunk.isEmpty())
        return;
    std::lock_guard lock(m_lock);
    m_chunks.push_back(chunk);
    m_queuedBytes += chunk.size();
    while (m_queuedBytes > m_capacityBytes && !m_chunks.empty()) {
        const qint64 size = m_chunks.front().size();
        m_chunks.pop_front();
        m_queuedBytes -= size;
        m_dropped += size;
        ++m_droppedChunkCount;
    }
}

std::vector<QByteArray> PCMRing::drain()
{
    std::deque<QByteArray> taken;
    {
        std::lock_guard lock(m_lock);
        taken.swap(m_chunks);
        m_queuedBytes = 0;
    }
    // Chunks are shared, not copied.
    return std::vector<QByteArray>(
        std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
}

void PCMRing::markAccepted(qint64 bytes)
{
    std::lock_guard lock(m_lock);
    m_accepted += bytes;
}

bool PCMRing::didDrop() const
{
    std::lock_guard lock(m_lock);
    return m_dropped > 0;
}

qint64 PCMRing::acceptedBytes() const
{
    std::lock_guard lock(m_lock);
    return m_accepted;
}

qint64 PCMRing::droppedBytes() const
{
    std::lock_guard lock(m_lock);
    return m_dropped;
}

qint64 PCMRing::droppedChunks() const
{
    std::lock_guard lock(m_lock);
    return m_droppedChunkCount;
}

qint64 PCMRing::pendingBytes() const
{
    std::lock_guard lock(m_lock);
    return m_queuedBytes;
}

QString PCMRing::summary() const
{
    std::lock_guard lock(m_lock);
    return QStringLiteral("accepted=%1B dropped=%2B (%3s, %4 chunks)")
        .arg(m_accepted)
        .arg(m_dropped)
        .arg(QString::asprintf("%.2f", double(m_dropped) / double(bytesPerSecond)))
        .arg(m_droppedChunkCount);
}

} // namespace lumavert
