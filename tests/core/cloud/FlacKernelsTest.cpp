#include "core/cloud/flac/BitWriter.h"
#include "core/cloud/flac/FrameCrc.h"
#include "core/cloud/flac/Kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace lumavert::FLACEncoder {
namespace {

struct KernelSet
{
    const char* name;
    const Kernels* kernels;
};

std::vector<KernelSet> kernelSets()
{
    std::vector<KernelSet> sets { { "portable", &portableKernels() } };
    if (avx2Kernels())
        sets.push_back({ "avx2", avx2Kernels() });
    return sets;
}

std::vector<std::int32_t> randomSignal(int n, int bits, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> value(-(1 << (bits - 1)), (1 << (bits - 1)) - 1);
    std::vector<std::int32_t> x(static_cast<size_t>(n));
    for (auto& v : x)
        v = value(random);
    return x;
}

// Lengths around the vector widths and the predictor orders, and whole blocks.
constexpr int kLengths[] = { 5, 6, 8, 9, 10, 11, 15, 16, 17, 23, 100, 4095, 4096 };

// Every set gives the plain formulas' results on every length, 16-bit channels and 17-bit side
// channels alike: a fault in a vector loop's start or tail shows here.
TEST(FlacKernels, integerResultsEqualThePlainFormulas)
{
    for (const KernelSet& set : kernelSets()) {
        const Kernels& k = *set.kernels;
        for (const int bits : { 16, 17 }) {
            for (const int n : kLengths) {
                SCOPED_TRACE(std::string(set.name) + " n=" + std::to_string(n)
                    + " bits=" + std::to_string(bits));
                const auto x = randomSignal(n, bits, std::uint32_t(n * 31 + bits));

                std::array<std::uint64_t, 5> expectedSums {};
                for (int i = 4; i < n; ++i) {
                    const std::int64_t e[5] = { x[size_t(i)], x[size_t(i)] - x[size_t(i - 1)],
                        x[size_t(i)] - 2ll * x[size_t(i - 1)] + x[size_t(i - 2)],
                        x[size_t(i)] - 3ll * x[size_t(i - 1)] + 3ll * x[size_t(i - 2)]
                            - x[size_t(i - 3)],
                        x[size_t(i)] - 4ll * x[size_t(i - 1)] + 6ll * x[size_t(i - 2)]
                            - 4ll * x[size_t(i - 3)] + x[size_t(i - 4)] };
                    for (size_t o = 0; o < 5; ++o)
                        expectedSums[o] += std::uint64_t(std::llabs(e[o]));
                }
                std::array<std::uint64_t, 5> sums {};
                sums.fill(~0ull);
                k.fixedAbsSums(x.data(), n, sums.data());
                EXPECT_EQ(sums, expectedSums);

                static constexpr int kBinomial[5][5]
                    = { { 1 }, { 1, -1 }, { 1, -2, 1 }, { 1, -3, 3, -1 }, { 1, -4, 6, -4, 1 } };
                for (int order = 0; order <= 4; ++order) {
                    std::vector<std::int32_t> expected, r(size_t(n), 0x5A5A5A5A);
                    for (int i = order; i < n; ++i) {
                        std::int64_t v = 0;
                        for (int j = 0; j <= order; ++j)
                            v += std::int64_t(kBinomial[order][j]) * x[size_t(i - j)];
                        expected.push_back(std::int32_t(v));
                    }
                    k.fixedResidual(x.data(), n, order, r.data());
                    r.resize(expected.size());
                    EXPECT_EQ(r, expected) << "fixed order " << order;
                }

                std::mt19937 random { std::uint32_t(n) };
                std::uniform_int_distribution<std::int32_t> coefficient(-2048, 2047);
                for (int order = 1; order <= 8 && order < n; ++order) {
                    std::array<std::int32_t, 8> q {};
                    for (int j = 0; j < order; ++j)
                        q[size_t(j)] = coefficient(random);
                    const int shift = (order * 5) % 16;
                    std::vector<std::int32_t> expected, r(size_t(n), 0x5A5A5A5A);
                    for (int i = order; i < n; ++i) {
                        std::int64_t sum = 0;
                        for (int j = 0; j < order; ++j)
                            sum += std::int64_t(q[size_t(j)]) * x[size_t(i - 1 - j)];
                        expected.push_back(std::int32_t(x[size_t(i)] - (sum >> shift)));
                    }
                    k.lpcResidual(x.data(), n, q.data(), order, shift, bits, r.data());
                    r.resize(expected.size());
                    EXPECT_EQ(r, expected) << "lpc order " << order << " shift " << shift;
                }
            }
        }
    }
}

// Folding maps 0, -1, 1, -2… to 0, 1, 2, 3…, up to the extremes of 32 bits, and the sum does
// not wrap.
TEST(FlacKernels, foldedSumCoversTheWholeRange)
{
    std::vector<std::int32_t> extremes;
    for (int i = 0; i < 37; ++i)
        extremes.push_back(i % 3 == 0 ? INT_MIN : i % 3 == 1 ? INT_MAX : -i);
    for (const KernelSet& set : kernelSets()) {
        SCOPED_TRACE(set.name);
        for (const int count : { 0, 1, 7, 8, 9, 37 }) {
            std::uint64_t expected = 0;
            for (int i = 0; i < count; ++i) {
                const std::int64_t v = extremes[size_t(i)];
                expected += std::uint64_t(v >= 0 ? 2 * v : -2 * v - 1);
            }
            EXPECT_EQ(set.kernels->foldedSum(extremes.data(), count), expected) << count;
        }
    }
}

// The windowed autocorrelation matches the plain sums to rounding, at every lag and length.
TEST(FlacKernels, autocorrelationMatchesThePlainSums)
{
    for (const KernelSet& set : kernelSets()) {
        for (const int n : kLengths) {
            SCOPED_TRACE(std::string(set.name) + " n=" + std::to_string(n));
            const auto x = randomSignal(n, 16, std::uint32_t(n));
            std::vector<double> window(static_cast<size_t>(n)), windowed(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                window[size_t(i)] = 0.5 + 0.5 * std::sin(0.01 * i);
            std::array<double, kAutocorrelationLags> ac {};
            set.kernels->autocorrelation(x.data(), window.data(), n, windowed.data(), ac.data());
            for (int lag = 0; lag < kAutocorrelationLags; ++lag) {
                long double expected = 0;
                for (int t = lag; t < n; ++t)
                    expected += static_cast<long double>(x[size_t(t)] * window[size_t(t)])
                        * static_cast<long double>(x[size_t(t - lag)] * window[size_t(t - lag)]);
                EXPECT_NEAR(ac[size_t(lag)], double(expected), 1e-9 * ac[0] + 1e-9)
                    << "lag " << lag;
            }
        }
    }
}

// Both CRC-16 forms give the bit-at-a-time remainder, on every length around the 16-byte fold
// and on a whole frame's worth.
TEST(FlacFrameCrc, crc16EqualsTheBitwiseRemainder)
{
    std::mt19937 random(9);
    std::vector<std::uint8_t> data(5000);
    for (auto& b : data)
        b = std::uint8_t(random());
    auto bitwise = [&](size_t size) {
        std::uint16_t crc = 0;
        for (size_t i = 0; i < size; ++i) {
            crc ^= std::uint16_t(data[i] << 8);
            for (int b = 0; b < 8; ++b)
                crc = std::uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x8005 : crc << 1);
        }
        return crc;
    };
    std::vector<size_t> sizes { 4999, 5000 };
    for (size_t size = 0; size <= 70; ++size)
        sizes.push_back(size);
    for (const size_t size : sizes) {
        EXPECT_EQ(crc16(data.data(), size), bitwise(size)) << size;
        EXPECT_EQ(crc16ByTables(data.data(), size), bitwise(size)) << size;
    }
    // The check value of this CRC (CRC-16/BUYPASS, as FLAC's frame footer).
    const char* digits = "123456789";
    EXPECT_EQ(crc16(reinterpret_cast<const std::uint8_t*>(digits), 9), 0xFEE8);
}

// One bit at a time, most significant first: what the packer must produce.
class PlainBits
{
public:
    void put(std::uint64_t value, int bits)
    {
        for (int b = bits - 1; b >= 0; --b)
            bit(int(value >> b) & 1);
    }
    void rice(std::int32_t r, int k)
    {
        const std::uint32_t folded = (std::uint32_t(r) << 1) ^ std::uint32_t(r >> 31);
        for (std::uint32_t q = folded >> k; q > 0; --q)
            bit(0);
        bit(1);
        put(folded & ((1u << k) - 1u), k);
    }
    std::vector<std::uint8_t> bytes() const
    {
        auto out = m_bytes;
        if (m_count)
            out.push_back(std::uint8_t(m_partial << (8 - m_count)));
        return out;
    }

private:
    void bit(int b)
    {
        m_partial = (m_partial << 1) | b;
        if (++m_count == 8) {
            m_bytes.push_back(std::uint8_t(m_partial));
            m_partial = 0;
            m_count = 0;
        }
    }
    std::vector<std::uint8_t> m_bytes;
    int m_partial = 0;
    int m_count = 0;
};

// Fields, zero runs and Rice runs of every parameter, with codes from one bit to far past the
// packer's 56-bit word, at every bit offset, give exactly the bits written one at a time, through
// the packer's own Rice writer and through each kernel set's.
TEST(FlacBitWriter, packsWhatABitAtATimeWriterPacks)
{
    struct Writer
    {
        const char* name;
        std::function<void(BitWriter&, const std::int32_t*, int, int)> rice;
    };
    std::vector<Writer> writers { { "BitWriter",
        [](BitWriter& w, const std::int32_t* r, int n, int k) { w.putRiceRun(r, n, k); } } };
    for (const KernelSet& set : kernelSets())
        writers.push_back({ set.name, set.kernels->putRiceRun });
    for (const Writer& w : writers) {
        std::mt19937 random(5);
        for (int round = 0; round < 200; ++round) {
            SCOPED_TRACE(std::string(w.name) + " round " + std::to_string(round));
            PlainBits expected;
            std::vector<std::uint8_t> buffer(1 << 18);
            BitWriter writer(buffer.data());
            for (int step = 0; step < 40; ++step) {
                switch (random() % 4) {
                case 0: {
                    const int bits = 1 + int(random() % 32);
                    const std::uint64_t value = random() & ((std::uint64_t(1) << bits) - 1);
                    writer.put(value, bits);
                    expected.put(value, bits);
                    break;
                }
                case 1: {
                    const std::uint32_t zeros = random() % 130;
                    writer.putZeros(zeros);
                    for (std::uint32_t z = 0; z < zeros; ++z)
                        expected.put(0, 1);
                    break;
                }
                default: {
                    const int k = int(random() % 31);
                    // Short runs and runs of several vector chunks; mostly short codes, now and
                    // then one whose zeros alone outrun a word.
                    std::vector<std::int32_t> residual(
                        random() % 3 == 0 ? random() % 300 : random() % 12);
                    for (auto& r : residual) {
                        std::uint64_t q = random() % 5 == 0 ? random() % 150 : random() % 3;
                        q = std::min(q, (std::uint64_t(1) << (32 - k)) - 1);
                        const auto folded = std::uint32_t(q << k | (random() & ((1u << k) - 1u)));
                        r = std::int32_t((folded >> 1) ^ (0u - (folded & 1u)));
                    }
                    w.rice(writer, residual.data(), int(residual.size()), k);
                    for (const auto r : residual)
                        expected.rice(r, k);
                    break;
                }
                }
            }
            const size_t size = writer.finish(buffer.data());
            buffer.resize(size);
            ASSERT_EQ(buffer, expected.bytes());
        }
    }
}

} // namespace
} // namespace lumavert::FLACEncoder
