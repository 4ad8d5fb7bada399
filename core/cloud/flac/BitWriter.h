#pragma once

#include <QtEndian>

#include <bit>
#include <cstdint>
#include <cstring>

namespace lumavert::FLACEncoder {

// Big-endian bit packer into a buffer the caller sized for the worst case (plus 8 bytes).
class BitWriter
{
public:
    explicit BitWriter(std::uint8_t* out)
        : m_out(out)
    {
    }

    // `bits` ≤ 32; `value` holds no bits above them.
    void put(std::uint32_t value, int bits)
    {
        m_acc = (m_acc << bits) | value;
        m_count += bits;
        if (m_count >= 32) {
            m_count -= 32;
            const auto word = std::uint32_t(m_acc >> m_count);
            qToBigEndian(word, m_out);
            m_out += 4;
        }
    }

    void putSigned(std::int32_t value, int bits)
    {
        put(std::uint32_t(value) & (bits == 32 ? ~0u : (1u << bits) - 1u), bits);
    }

    void putZeros(std::uint32_t count)
    {
        while (count >= 32) {
            put(0, 32);
            count -= 32;
        }
        if (count)
            put(0, int(count));
    }

    void putRice(std::uint32_t folded, int k)
    {
        const std::uint32_t q = folded >> k;
        const std::uint32_t low = folded & ((1u << k) - 1u);
        if (q + std::uint32_t(k) < 32) {
            put((1u << k) | low, int(q) + k + 1);
        } else {
            putZeros(q);
            put((1u << k) | low, k + 1);
        }
    }

    // Pads with zero bits to a byte and returns the bytes written since `start`.
    size_t finish(const std::uint8_t* start)
    {
        if (const int pad = (8 - m_count % 8) % 8)
            put(0, pad);
        while (m_count >= 8) {
            m_count -= 8;
            *m_out++ = std::uint8_t(m_acc >> m_count);
        }
        return size_t(m_out - start);
    }

private:
    std::uint8_t* m_out;
    std::uint64_t m_acc = 0;
    int m_count = 0;
};

} // namespace lumavert::FLACEncoder
