#pragma once

#include <QtEndian>

#include <cstddef>
#include <cstdint>

namespace lumavert::FLACEncoder {

// Big-endian bit packer into a buffer the caller sized for the worst case (plus 8 bytes).
// Pending bits sit at the top of a 64-bit word that is stored whole after every code and
// advanced by the bytes it completed, so no code costs a branch on the word filling up.
class BitWriter
{
public:
    explicit BitWriter(std::uint8_t* out)
        : m_out(out)
    {
    }

    // 1 ≤ `bits` ≤ 56; `value` holds no bits above them.
    void put(std::uint64_t value, int bits)
    {
        m_acc |= value << (64 - m_fill - bits);
        m_fill += bits;
        flush();
    }

    void putSigned(std::int32_t value, int bits)
    {
        put(std::uint32_t(value) & (bits == 32 ? ~0u : (1u << bits) - 1u), bits);
    }

    void putZeros(std::uint32_t count)
    {
        // The pending word's free bits are zero already.
        while (count > 0) {
            const int step = count > 56 ? 56 : int(count);
            m_fill += step;
            count -= std::uint32_t(step);
            flush();
        }
    }

    // Rice codes of the folded form of `count` residuals, all with parameter `k` ≤ 30.
    [[gnu::always_inline]] inline void putRiceRun(const std::int32_t* residual, int count, int k)
    {
        // Kept in locals: a store through the byte pointer could alias the members.
        std::uint64_t acc = m_acc;
        int fill = m_fill;
        std::uint8_t* out = m_out;
        const std::uint32_t low = (1u << k) - 1u;
        const std::uint32_t stop = 1u << k;
        // A code is `q` zeros, a one and the low `k` bits: the low bits with the stop bit above
        // them, written `q + k + 1` wide. Two codes share one store when they fit together.
        int i = 0;
        for (; i + 2 <= count; i += 2) {
            const std::uint32_t f0 = fold(residual[i]);
            const std::uint32_t f1 = fold(residual[i + 1]);
            const int b0 = int(f0 >> k) + k + 1;
            const int b1 = int(f1 >> k) + k + 1;
            if (b0 + b1 <= 56) [[likely]] {
                const std::uint64_t pair
                    = std::uint64_t((f0 & low) | stop) << b1 | ((f1 & low) | stop);
                fill += b0 + b1;
                acc |= pair << (64 - fill);
                qToBigEndian(acc, out);
                out += fill >> 3;
                acc <<= fill & ~7;
                fill &= 7;
            } else {
                m_acc = acc;
                m_fill = fill;
                m_out = out;
                putRiceSlow(f0, k);
                putRiceSlow(f1, k);
                acc = m_acc;
                fill = m_fill;
                out = m_out;
            }
        }
        m_acc = acc;
        m_fill = fill;
        m_out = out;
        if (i < count)
            putRiceSlow(fold(residual[i]), k);
    }

    // Rice codes joined in pairs beforehand: pair `p` is `values[p]`, `lengths[p]` bits wide,
    // or where that exceeds 56 bits, the codes of residuals 2p and 2p + 1 with parameter `k`.
    [[gnu::always_inline]] inline void putRicePairs(const std::uint64_t* values,
        const std::uint64_t* lengths, const std::int32_t* residual, int pairs, int k)
    {
        std::uint64_t acc = m_acc;
        int fill = m_fill;
        std::uint8_t* out = m_out;
        for (int p = 0; p < pairs; ++p) {
            const int bits = int(lengths[p]);
            if (bits <= 56) [[likely]] {
                fill += bits;
                acc |= values[p] << (64 - fill);
                qToBigEndian(acc, out);
                out += fill >> 3;
                acc <<= fill & ~7;
                fill &= 7;
            } else {
                m_acc = acc;
                m_fill = fill;
                m_out = out;
                putRiceSlow(fold(residual[2 * p]), k);
                putRiceSlow(fold(residual[2 * p + 1]), k);
                acc = m_acc;
                fill = m_fill;
                out = m_out;
            }
        }
        m_acc = acc;
        m_fill = fill;
        m_out = out;
    }

    // Pads with zero bits to a byte and returns the bytes written since `start`.
    size_t finish(const std::uint8_t* start)
    {
        m_fill = (m_fill + 7) & ~7;
        flush();
        return size_t(m_out - start);
    }

private:
    static std::uint32_t fold(std::int32_t r)
    {
        return (std::uint32_t(r) << 1) ^ std::uint32_t(r >> 31);
    }

    void putRiceSlow(std::uint32_t folded, int k)
    {
        putZeros(folded >> k);
        put((folded & ((1u << k) - 1u)) | (1u << k), k + 1);
    }

    void flush()
    {
        qToBigEndian(m_acc, m_out);
        m_out += m_fill >> 3;
        m_acc <<= m_fill & ~7;
        m_fill &= 7;
    }

    std::uint8_t* m_out;
    std::uint64_t m_acc = 0;
    int m_fill = 0; // pending bits, fewer than 8 between calls
};

} // namespace lumavert::FLACEncoder
