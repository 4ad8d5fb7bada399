#include "core/cloud/flac/FrameCrc.h"

#include <array>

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

} // namespace

std::uint8_t crc8(const std::uint8_t* data, size_t size)
{
    std::uint8_t crc = 0;
    for (size_t i = 0; i < size; ++i)
        crc = kCrc8[crc ^ data[i]];
    return crc;
}

std::uint16_t crc16(const std::uint8_t* data, size_t size)
{
    std::uint16_t crc = 0;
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

} // namespace lumavert::FLACEncoder
