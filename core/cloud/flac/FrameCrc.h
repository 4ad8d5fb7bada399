#pragma once

#include <cstddef>
#include <cstdint>

namespace lumavert::FLACEncoder {

// The checksums of a FLAC frame: CRC-8 (x^8 + x^2 + x + 1) over the header and CRC-16
// (x^16 + x^15 + x^2 + 1) over the whole frame, most significant bit first.
std::uint8_t crc8(const std::uint8_t* data, size_t size);
std::uint16_t crc16(const std::uint8_t* data, size_t size);
// The same by tables alone, where `crc16` folds by carry-less multiplication if it can.
std::uint16_t crc16ByTables(const std::uint8_t* data, size_t size);

} // namespace lumavert::FLACEncoder
