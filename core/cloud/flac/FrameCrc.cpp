#include "core/cloud/flac/FrameCrc.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#define LUMAVERT_FLAC_CLMUL 1
#endif

namespace lumavert::FLACEncoder {

namespace {

// CRC-8 (x^8 + x^2 + x + 1) and CRC-16 (x^16 + x^15 + x^2 + 1), most significant bit first.
constexpr std::array<std::uint8_t, 256> makeCrc8Table()
{
    std::array<std::uint8_t, 256> table {};
    for (int i = 0; i < 256; ++i) {
        std::uint8_t crc = std::uint8_t(i);
        for (int b = 0; b < 8; ++b)
            crc = std::uint8_t((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
        table[i] = crc;
    }
    return table;
}

// Slicing by eight: table k gives the effect of a byte followed by k zero bytes.
constexpr std::array<std::array<std::uint16_t, 256>, 8> makeCrc16Tables()
{
    std::array<std::array<std::uint16_t, 256>, 8> tables {};
    for (int i = 0; i < 256; ++i) {
        std::uint16_t crc = std::uint16_t(i << 8);
        for (int b = 0; b < 8; ++b)
            crc = std::uint16_t((crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1);
        tables[0][size_t(i)] = crc;
    }
    for (size_t k = 1; k < 8; ++k)
        for (size_t i = 0; i < 256; ++i)
            tables[k][i]
                = std::uint16_t((tables[k - 1][i] << 8) ^ tables[0][size_t(tables[k - 1][i] >> 8)]);
    return tables;
}

constexpr auto kCrc8 = makeCrc8Table();
constexpr auto kCrc16 = makeCrc16Tables();

std::uint16_t crc16Update(std::uint16_t crc, const std::uint8_t* data, size_t size)
{
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const auto* p = data + i;
        crc = std::uint16_t(kCrc16[7][size_t(p[0] ^ (crc >> 8))]
            ^ kCrc16[6][size_t(p[1] ^ (crc & 0xFF))] ^ kCrc16[5][p[2]] ^ kCrc16[4][p[3]]
            ^ kCrc16[3][p[4]] ^ kCrc16[2][p[5]] ^ kCrc16[1][p[6]] ^ kCrc16[0][p[7]]);
    }
    for (; i < size; ++i)
        crc = std::uint16_t((crc << 8) ^ kCrc16[0][size_t((crc >> 8) ^ data[i])]);
    return crc;
}

#ifdef LUMAVERT_FLAC_CLMUL

// x^e modulo the CRC-16 polynomial.
constexpr std::uint64_t powerModulo(int e)
{
    std::uint32_t r = 1;
    for (int i = 0; i < e; ++i) {
        r <<= 1;
        if (r & 0x10000)
            r ^= 0x18005;
    }
    return r;
}

// Sixteen bytes as one 128-bit number, the first byte most significant.
__attribute__((target("pclmul,ssse3"))) inline __m128i loadReversed(
    const std::uint8_t* p, __m128i reverse)
{
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

// Folding by carry-less multiplication: a 128-bit remainder A followed by a block C is worth
// A·x^128 + C, and A·x^128 = high(A)·x^192 + low(A)·x^128, both congruent modulo the polynomial
// to products of under 80 bits. What is left has the CRC of the whole message, which the tables
// finish with the last bytes.
__attribute__((target("pclmul,ssse3"))) std::uint16_t crc16ByClmul(
    const std::uint8_t* data, size_t size)
{
    const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m128i k
        = _mm_set_epi64x(std::int64_t(powerModulo(192)), std::int64_t(powerModulo(128)));
    __m128i a = loadReversed(data, reverse);
    size_t i = 16;
    for (; i + 16 <= size; i += 16)
        a = _mm_xor_si128(
            _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x11), _mm_clmulepi64_si128(a, k, 0x00)),
            loadReversed(data + i, reverse));
    std::uint8_t rest[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), _mm_shuffle_epi8(a, reverse));
    return crc16Update(crc16Update(0, rest, 16), data + i, size - i);
}

#endif

} // namespace

std::uint8_t crc8(const std::uint8_t* data, size_t size)
{
    std::uint8_t crc = 0;
    for (size_t i = 0; i < size; ++i)
        crc = kCrc8[crc ^ data[i]];
    return crc;
}

std::uint16_t crc16ByTables(const std::uint8_t* data, size_t size)
{
    return crc16Update(0, data, size);
}

std::uint16_t crc16(const std::uint8_t* data, size_t size)
{
#ifdef LUMAVERT_FLAC_CLMUL
    static const bool clmul = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    if (clmul && size >= 16)
        return crc16ByClmul(data, size);
#endif
    return crc16Update(0, data, size);
}

} // namespace lumavert::FLACEncoder
