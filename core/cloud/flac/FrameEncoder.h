#pragma once

#include "core/cloud/flac/Kernels.h"

#include <cstdint>
#include <span>
#include <vector>

namespace lumavert::FLACEncoder {

inline constexpr int kBitsPerSample = 16;

struct ChannelWork;
struct Subframe;
class BitWriter;

// Encodes one block of samples into the bytes of one FLAC frame: the best of constant, verbatim,
// fixed and LPC coding per channel, and for two channels the best stereo decorrelation.
class FrameEncoder
{
public:
    FrameEncoder(int sampleRate, int channels, const Kernels& kernels = bestKernels());
    ~FrameEncoder();
    FrameEncoder(const FrameEncoder&) = delete;
    FrameEncoder& operator=(const FrameEncoder&) = delete;

    // Encodes one block (per-channel samples) and returns the frame bytes.
    std::span<const std::uint8_t> encode(
        const std::vector<std::vector<std::int32_t>>& block, int n, std::uint64_t frameNumber);

private:
    size_t writeHeader(std::uint8_t* out, int n, int assignment, std::uint64_t frameNumber) const;
    void analyze(ChannelWork& work, const std::int32_t* x, int n, int bps);
    const std::vector<double>& window(int n);
    void tryLpc(ChannelWork& work, const std::int32_t* s, int n, int bps, std::uint64_t header);
    void writeSubframe(BitWriter& bw, const Subframe& sf, int n) const;

    const Kernels& m_kernels;
    int m_sampleRate;
    int m_channels;
    std::vector<ChannelWork> m_work;
    std::vector<std::int32_t> m_side;
    std::vector<std::int32_t> m_mid;
    std::vector<double> m_fullWindow;
    std::vector<double> m_partWindow;
    std::vector<std::uint8_t> m_out;
};

} // namespace lumavert::FLACEncoder
