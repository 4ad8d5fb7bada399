#pragma once

#include <QByteArray>
#include <QString>

#include <deque>
#include <mutex>
#include <vector>

namespace lumavert {

// A bounded queue of live PCM chunks between the capture (which appends and must never wait)
// and the live session's send loop (which drains). When the network falls behind, the oldest
// audio is thrown away and counted, so that a truncated transcript can be refused. Every
// operation may come from any thread; one lock guards everything and nothing is called under it.
class PCMRing
{
public:
    // 16 kHz signed 16-bit mono.
    static constexpr qint64 bytesPerSecond = 32000;

    // Holds `seconds` of audio, but never less than one second.
    explicit PCMRing(double seconds);

    qint64 capacityBytes() const { return m_capacityBytes; }

    void append(const QByteArray& chunk);
    // Every queued chunk, oldest first; the ring is empty afterwards.
    std::vector<QByteArray> drain();
    // Bytes the send loop got onto the socket.
    void markAccepted(qint64 bytes);

    bool didDrop() const;
    qint64 acceptedBytes() const;
    qint64 droppedBytes() const;
    qint64 droppedChunks() const;
    qint64 pendingBytes() const;
    // "accepted=64000B dropped=0B (0.00s, 0 chunks)"
    QString summary() const;

private:
    const qint64 m_capacityBytes;
    mutable std::mutex m_lock;
    std::deque<QByteArray> m_chunks;
    qint64 m_queuedBytes = 0;
    qint64 m_accepted = 0;
    qint64 m_dropped = 0;
    qint64 m_droppedChunkCount = 0;
};

} // namespace lumavert
