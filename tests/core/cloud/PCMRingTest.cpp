#include "core/cloud/PCMRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace lumavert {
namespace {

QByteArray chunk(qsizetype size, char fill = 'a')
{
    return QByteArray(size, fill);
}

TEST(PCMRing, capacityIsSecondsOfAudioButAtLeastOneSecond)
{
    const std::pair<double, qint64> cases[] = {
        { 0.5, 32000 },
        { 0, 32000 },
        { -3, 32000 },
        { 1, 32000 },
        { 1.00001, 32000 },
        { 8, 256000 },
        { 2.5, 80000 },
        { 1.5000001, 48000 },
    };
    for (const auto& [seconds, bytes] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(PCMRing(seconds).capacityBytes(), bytes);
    }
}

TEST(PCMRing, overflowDropsTheOldestWholeChunks)
{
    PCMRing ring(8);
    for (int i = 0; i < 94; ++i)
        ring.append(chunk(3200, char('A' + i % 26)));
    EXPECT_EQ(ring.droppedChunks(), 14);
    EXPECT_EQ(ring.droppedBytes(), 44800);
    EXPECT_TRUE(ring.didDrop());
    EXPECT_EQ(ring.pendingBytes(), 256000);
    const auto kept = ring.drain();
    ASSERT_EQ(kept.size(), 80u);
    // The newest 80 survive, in order: chunk 14 comes first.
    EXPECT_EQ(kept.front(), chunk(3200, char('A' + 14 % 26)));
    EXPECT_EQ(kept.back(), chunk(3200, char('A' + 93 % 26)));
    EXPECT_EQ(ring.pendingBytes(), 0);
    EXPECT_TRUE(ring.drain().empty());
    EXPECT_EQ(ring.summary(), QStringLiteral("accepted=0B dropped=44800B (1.40s, 14 chunks)"));
}

TEST(PCMRing, aChunkLargerThanTheRingEmptiesIt)
{
    PCMRing ring(1);
    ring.append(chunk(10000));
    ring.append(chunk(20000));
    ring.append(chunk(40000));
    EXPECT_EQ(ring.pendingBytes(), 0);
    EXPECT_EQ(ring.droppedChunks(), 3);
    EXPECT_EQ(ring.droppedBytes(), 70000);
    EXPECT_TRUE(ring.drain().empty());
    // The ring keeps working afterwards.
    ring.append(chunk(100));
    EXPECT_EQ(ring.drain().size(), 1u);
}

TEST(PCMRing, emptyChunksAndEmptyDrainsChangeNothing)
{
    PCMRing ring(1);
    EXPECT_TRUE(ring.drain().empty());
    ring.append(QByteArray());
    EXPECT_EQ(ring.pendingBytes(), 0);
    EXPECT_TRUE(ring.drain().empty());
    EXPECT_FALSE(ring.didDrop());
    EXPECT_EQ(ring.droppedChunks(), 0);
    ring.markAccepted(64000);
    EXPECT_EQ(ring.acceptedBytes(), 64000);
    EXPECT_EQ(ring.summary(), QStringLiteral("accepted=64000B dropped=0B (0.00s, 0 chunks)"));
    PCMRing dropped(1);
    dropped.append(chunk(48000));
    EXPECT_EQ(dropped.summary(), QStringLiteral("accepted=0B dropped=48000B (1.50s, 1 chunks)"));
}

// The capture appends while the send loop drains: every byte is either delivered or counted
// as dropped, and chunks come out in the order they went in.
TEST(PCMRing, concurrentAppendAndDrainLoseNothingUncounted)
{
    PCMRing ring(1);
    constexpr int chunks = 20000;
    std::atomic<bool> done = false;
    std::thread capture([&ring, &done] {
        for (int i = 0; i < chunks; ++i) {
            QByteArray c(320, '\0');
            std::memcpy(c.data(), &i, sizeof i);
            ring.append(c);
        }
        done = true;
    });
    qint64 delivered = 0;
    int last = -1;
    bool ordered = true;
    auto take = [&] {
        for (const QByteArray& c : ring.drain()) {
            int index;
            std::memcpy(&index, c.constData(), sizeof index);
            ordered &= index > last;
            last = index;
            delivered += c.size();
            ring.markAccepted(c.size());
        }
    };
    while (!done)
        take();
    capture.join();
    take();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(delivered + ring.droppedBytes(), qint64(chunks) * 320);
    EXPECT_EQ(ring.acceptedBytes(), delivered);
}

} // namespace
} // namespace lumavert
