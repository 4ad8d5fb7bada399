#include "core/cloud/flac/FrameEncoder.h"

#include "core/cloud/FLACEncoder.h"
#include "core/cloud/flac/BitWriter.h"
#include "core/cloud/flac/FrameCrc.h"
#include "core/cloud/flac/Kernels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace lumavert::FLACEncoder {

namespace {

constexpr int kMaxLpcOrder = 8;
constexpr int kMaxFixedOrder = 4;
constexpr int kMaxPartitionOrder = 5;
constexpr int kMaxRiceParameter = 30;

int floorLog2(std::uint64_t v)
{
    return v ? 63 - std::countl_zero(v) : 0;
}

// Portable SIMD through the compilers' vector types (SSE2 on every x86-64).
using Int4 = std::int32_t __attribute__((vector_size(16)));

inline Int4 load4(const std::int32_t* p)
{
    Int4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

// The chosen coding of one channel of one block.
struct Subframe
{
    enum class Type { constant, verbatim, fixed, lpc };
    Type type = Type::verbatim;
    int order = 0;
    int wasted = 0;
    int bps = 0; // after the wasted bits are shifted out
    int precision = 0;
    int shift = 0;
    std::array<std::int32_t, kMaxLpcOrder> qlp {};
    int partitionOrder = 0;
    int riceMethod = 0; // 0: 4-bit parameters, 1: 5-bit parameters
    std::array<std::uint8_t, 1 << kMaxPartitionOrder> params {};
    std::uint64_t bits = 0;
    const std::int32_t* signal = nullptr;
    const std::int32_t* residual = nullptr;
};

namespace {

struct RiceChoice
{
    int partitionOrder = 0;
    int method = 0;
    std::array<std::uint8_t, 1 << kMaxPartitionOrder> params {};
    std::uint64_t bits = 0;
};

// Best Rice parameter of one partition by the estimate n·(k+1) + (sum >> k), an upper bound of
// the exact size.
inline void bestParameter(std::uint64_t sum, std::uint32_t count, int& k, std::uint64_t& bits)
{
    if (count == 0) {
        k = 0;
        bits = 0;
        return;
    }
    const std::uint64_t mean = sum / count;
    const int guess = std::min(floorLog2(mean), kMaxRiceParameter);
    k = guess;
    bits = std::uint64_t(count) * std::uint64_t(guess + 1) + (sum >> guess);
    for (int candidate : { guess - 1, guess + 1 }) {
        if (candidate < 0 || candidate > kMaxRiceParameter)
            continue;
        const std::uint64_t b
            = std::uint64_t(count) * std::uint64_t(candidate + 1) + (sum >> candidate);
        if (b < bits) {
            bits = b;
            k = candidate;
        }
    }
}

RiceChoice chooseRice(
    const Kernels& kernels, const std::int32_t* residual, int blockSize, int order)
{
    int maxOrder = kMaxPartitionOrder;
    while (maxOrder > 0 && (blockSize % (1 << maxOrder) != 0 || (blockSize >> maxOrder) <= order))
        --maxOrder;

    // Sums of folded residuals per partition at the finest order, then merged upwards.
    std::array<std::uint64_t, 1 << kMaxPartitionOrder> sums {};
    const int parts = 1 << maxOrder;
    const int perPart = blockSize >> maxOrder;
    for (int p = 0; p < parts; ++p) {
        const int begin = p == 0 ? 0 : p * perPart - order;
        sums[size_t(p)] = kernels.foldedSum(residual + begin, (p + 1) * perPart - order - begin);
    }

    RiceChoice best;
    best.bits = ~std::uint64_t(0);
    for (int po = maxOrder; po >= 0; --po) {
        const int count = 1 << po;
        if (po != maxOrder) {
            for (int p = 0; p < count; ++p)
                sums[p] = sums[2 * p] + sums[2 * p + 1];
        }
        RiceChoice c;
        c.partitionOrder = po;
        std::uint64_t data = 0;
        int maxK = 0;
        for (int p = 0; p < count; ++p) {
            const std::uint32_t n = std::uint32_t((blockSize >> po) - (p == 0 ? order : 0));
            int k;
            std::uint64_t b;
            bestParameter(sums[p], n, k, b);
            c.params[p] = std::uint8_t(k);
            maxK = std::max(maxK, k);
            data += b;
        }
        c.method = maxK > 14 ? 1 : 0;
        c.bits = 2 + 4 + std::uint64_t(count) * (c.method ? 5 : 4) + data;
        if (c.bits < best.bits)
            best = c;
    }
    return best;
}

void applyRice(Subframe& sf, const RiceChoice& rice, std::uint64_t headerBits)
{
    sf.partitionOrder = rice.partitionOrder;
    sf.riceMethod = rice.method;
    sf.params = rice.params;
    sf.bits = headerBits + rice.bits;
}

// The fixed order whose residual has the smallest absolute sum.
int bestFixedOrder(const Kernels& kernels, const std::int32_t* x, int n)
{
    const int maxOrder = std::min(kMaxFixedOrder, n - 1);
    if (maxOrder < 1)
        return 0;
    if (n <= kMaxFixedOrder)
        return std::min(1, maxOrder);
    std::array<std::uint64_t, 5> sums {};
    kernels.fixedAbsSums(x, n, sums.data());
    int order = 0;
    for (int o = 1; o <= maxOrder; ++o)
        if (sums[size_t(o)] < sums[size_t(order)])
            order = o;
    return order;
}

int qlpPrecision(int blockSize)
{
    if (blockSize <= 192)
        return 7;
    if (blockSize <= 384)
        return 8;
    if (blockSize <= 576)
        return 9;
    if (blockSize <= 1152)
        return 10;
    if (blockSize <= 2304)
        return 11;
    if (blockSize <= 4608)
        return 12;
    return 13;
}

} // namespace

// Per-channel scratch of the analysis.
struct ChannelWork
{
    std::vector<std::int32_t> shifted;
    std::array<std::vector<std::int32_t>, 2> residual;
    std::vector<double> windowed;
    Subframe subframe;

    void reserve(int n)
    {
        shifted.resize(size_t(n));
        residual[0].resize(size_t(n));
        residual[1].resize(size_t(n));
        windowed.resize(size_t(n));
    }
};

FrameEncoder::FrameEncoder(int sampleRate, int channels, const Kernels& kernels)
    : m_kernels(kernels)
    , m_sampleRate(sampleRate)
    , m_channels(channels)
{
    const int works = channels == 2 ? 4 : channels;
    m_work.resize(size_t(works));
    for (auto& w : m_work)
        w.reserve(StreamWriter::blockSize);
    m_side.resize(StreamWriter::blockSize);
    m_mid.resize(StreamWriter::blockSize);
    m_out.resize(size_t(StreamWriter::blockSize) * size_t(channels) * 5 + 256);
}

std::span<const std::uint8_t> FrameEncoder::encode(
    const std::vector<std::vector<std::int32_t>>& block, int n, std::uint64_t frameNumber)
{
    int assignment = m_channels - 1;
    std::array<const Subframe*, StreamWriter::maxChannels> chosen {};
    if (m_channels == 2) {
        const std::int32_t* l = block[0].data();
        const std::int32_t* r = block[1].data();
        for (int i = 0; i < n; ++i) {
            m_side[size_t(i)] = l[i] - r[i];
            m_mid[size_t(i)] = (l[i] + r[i]) >> 1;
        }
        analyze(m_work[0], l, n, kBitsPerSample);
        analyze(m_work[1], r, n, kBitsPerSample);
        analyze(m_work[2], m_mid.data(), n, kBitsPerSample);
        analyze(m_work[3], m_side.data(), n, kBitsPerSample + 1);
        const std::uint64_t L = m_work[0].subframe.bits, R = m_work[1].subframe.bits,
                            M = m_work[2].subframe.bits, S = m_work[3].subframe.bits;
        const std::array<std::uint64_t, 4> totals { L + R, L + S, S + R, M + S };
        const int best = int(std::min_element(totals.begin(), totals.end()) - totals.begin());
        static constexpr int pairs[4][2] = { { 0, 1 }, { 0, 3 }, { 3, 1 }, { 2, 3 } };
        static constexpr int codes[4] = { 1, 8, 9, 10 };
        assignment = codes[best];
        chosen[0] = &m_work[size_t(pairs[best][0])].subframe;
        chosen[1] = &m_work[size_t(pairs[best][1])].subframe;
    } else {
        for (int c = 0; c < m_channels; ++c) {
            analyze(m_work[size_t(c)], block[size_t(c)].data(), n, kBitsPerSample);
            chosen[size_t(c)] = &m_work[size_t(c)].subframe;
        }
    }

    std::uint8_t* start = m_out.data();
    const size_t headerSize = writeHeader(start, n, assignment, frameNumber);
    BitWriter bw(start + headerSize);
    for (int c = 0; c < m_channels; ++c)
        writeSubframe(bw, *chosen[size_t(c)], n);
    const size_t size = headerSize + bw.finish(start + headerSize);
    const std::uint16_t crc = crc16(start, size);
    start[size] = std::uint8_t(crc >> 8);
    start[size + 1] = std::uint8_t(crc);
    return { start, size + 2 };
}

size_t FrameEncoder::writeHeader(
    std::uint8_t* out, int n, int assignment, std::uint64_t frameNumber) const
{
    size_t i = 0;
    out[i++] = 0xFF;
    out[i++] = 0xF8; // fixed block size
    int sizeCode;
    switch (n) {
    case 192:
        sizeCode = 1;
        break;
    case 576:
        sizeCode = 2;
        break;
    case 1152:
        sizeCode = 3;
        break;
    case 2304:
        sizeCode = 4;
        break;
    case 4608:
        sizeCode = 5;
        break;
    case 256:
        sizeCode = 8;
        break;
    case 512:
        sizeCode = 9;
        break;
    case 1024:
        sizeCode = 10;
        break;
    case 2048:
        sizeCode = 11;
        break;
    case 4096:
        sizeCode = 12;
        break;
    default:
        sizeCode = n <= 256 ? 6 : 7;
        break;
    }
    int rateCode;
    switch (m_sampleRate) {
    case 88200:
        rateCode = 1;
        break;
    case 176400:
        rateCode = 2;
        break;
    case 192000:
        rateCode = 3;
        break;
    case 8000:
        rateCode = 4;
        break;
    case 16000:
        rateCode = 5;
        break;
    case 22050:
        rateCode = 6;
        break;
    case 24000:
        rateCode = 7;
        break;
    case 32000:
        rateCode = 8;
        break;
    case 44100:
        rateCode = 9;
        break;
    case 48000:
        rateCode = 10;
        break;
    case 96000:
        rateCode = 11;
        break;
    default:
        if (m_sampleRate % 1000 == 0 && m_sampleRate / 1000 <= 255)
            rateCode = 12;
        else if (m_sampleRate <= 65535)
            rateCode = 13;
        else if (m_sampleRate % 10 == 0 && m_sampleRate / 10 <= 65535)
            rateCode = 14;
        else
            rateCode = 0; // from the stream header
        break;
    }
    out[i++] = std::uint8_t(sizeCode << 4 | rateCode);
    out[i++] = std::uint8_t(assignment << 4 | 4 << 1); // 16 bits per sample
    // Frame number in the extended UTF-8 coding.
    if (frameNumber < 0x80) {
        out[i++] = std::uint8_t(frameNumber);
    } else {
        // A lead byte of `bytes` ones, a zero and the top bits; then 6 bits per byte.
        int bytes = 2;
        while (bytes < 7 && frameNumber >= (std::uint64_t(1) << (5 * bytes + 1)))
            ++bytes;
        const std::uint32_t lead = (0xFF00u >> bytes) & 0xFFu;
        const std::uint32_t top
            = std::uint32_t(frameNumber >> (6 * (bytes - 1))) & ((1u << (7 - bytes)) - 1u);
        out[i++] = std::uint8_t(lead | top);
        for (int b = bytes - 2; b >= 0; --b)
            out[i++] = std::uint8_t(0x80 | ((frameNumber >> (6 * b)) & 0x3F));
    }
    if (sizeCode == 6) {
        out[i++] = std::uint8_t(n - 1);
    } else if (sizeCode == 7) {
        out[i++] = std::uint8_t((n - 1) >> 8);
        out[i++] = std::uint8_t(n - 1);
    }
    if (rateCode == 12) {
        out[i++] = std::uint8_t(m_sampleRate / 1000);
    } else if (rateCode == 13 || rateCode == 14) {
        const int v = rateCode == 13 ? m_sampleRate : m_sampleRate / 10;
        out[i++] = std::uint8_t(v >> 8);
        out[i++] = std::uint8_t(v);
    }
    out[i] = crc8(out, i);
    return i + 1;
}

void FrameEncoder::analyze(ChannelWork& work, const std::int32_t* x, int n, int bps)
{
    Subframe& sf = work.subframe;
    sf = Subframe {};
    Int4 orLanes {}, diffLanes {};
    const Int4 first = Int4 {} + x[0];
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const Int4 v = load4(x + i);
        orLanes |= v;
        diffLanes |= v ^ first;
    }
    std::uint32_t bitsOr = std::uint32_t(orLanes[0] | orLanes[1] | orLanes[2] | orLanes[3]);
    std::uint32_t diff = std::uint32_t(diffLanes[0] | diffLanes[1] | diffLanes[2] | diffLanes[3]);
    for (; i < n; ++i) {
        bitsOr |= std::uint32_t(x[i]);
        diff |= std::uint32_t(x[i] ^ x[0]);
    }
    const bool same = diff == 0;
    if (same) {
        sf.type = Subframe::Type::constant;
        sf.bps = bps;
        sf.signal = x;
        sf.bits = 8 + std::uint64_t(bps);
        return;
    }
    const int wasted = std::countr_zero(bitsOr);
    const std::int32_t* s = x;
    if (wasted > 0) {
        for (int k = 0; k < n; ++k)
            work.shifted[size_t(k)] = x[k] >> wasted;
        s = work.shifted.data();
        bps -= wasted;
    }
    const std::uint64_t header = 8 + std::uint64_t(wasted);
    sf.wasted = wasted;
    sf.bps = bps;
    sf.signal = s;

    // Fixed predictor.
    const int fixedOrder = bestFixedOrder(m_kernels, s, n);
    m_kernels.fixedResidual(s, n, fixedOrder, work.residual[0].data());
    sf.type = Subframe::Type::fixed;
    sf.order = fixedOrder;
    sf.residual = work.residual[0].data();
    applyRice(sf, chooseRice(m_kernels, sf.residual, n, fixedOrder),
        header + std::uint64_t(fixedOrder) * std::uint64_t(bps));

    // Linear predictor.
    if (n > kMaxLpcOrder + 1)
        tryLpc(work, s, n, bps, header);

    const std::uint64_t verbatim = header + std::uint64_t(n) * std::uint64_t(bps);
    if (verbatim <= sf.bits) {
        sf.type = Subframe::Type::verbatim;
        sf.order = 0;
        sf.bits = verbatim;
    }
}

const std::vector<double>& FrameEncoder::window(int n)
{
    auto& w = n == StreamWriter::blockSize ? m_fullWindow : m_partWindow;
    if (int(w.size()) == n)
        return w;
    // Tukey window with half its length tapered.
    w.assign(size_t(n), 1.0);
    const int taper = int(0.25 * n);
    for (int i = 0; i < taper; ++i) {
        const double v = 0.5 - 0.5 * std::cos(std::numbers::pi * i / taper);
        w[size_t(i)] = v;
        w[size_t(n - 1 - i)] = v;
    }
    return w;
}

void FrameEncoder::tryLpc(
    ChannelWork& work, const std::int32_t* s, int n, int bps, std::uint64_t header)
{
    std::array<double, kAutocorrelationLags> ac {};
    m_kernels.autocorrelation(s, window(n).data(), n, work.windowed.data(), ac.data());
    if (!(ac[0] > 0))
        return;

    // Levinson-Durbin: predictor coefficients and residual energy for every order.
    std::array<std::array<double, kMaxLpcOrder>, kMaxLpcOrder + 1> coeffs {};
    std::array<double, kMaxLpcOrder + 1> energy {};
    std::array<double, kMaxLpcOrder> a {};
    double e = ac[0];
    int maxOrder = 0;
    for (int m = 1; m <= kMaxLpcOrder; ++m) {
        double acc = ac[size_t(m)];
        for (int j = 1; j < m; ++j)
            acc -= a[size_t(j - 1)] * ac[size_t(m - j)];
        const double k = acc / e;
        std::array<double, kMaxLpcOrder> next = a;
        next[size_t(m - 1)] = k;
        for (int j = 1; j < m; ++j)
            next[size_t(j - 1)] = a[size_t(j - 1)] - k * a[size_t(m - j - 1)];
        a = next;
        e *= 1.0 - k * k;
        coeffs[size_t(m)] = a;
        energy[size_t(m)] = e;
        maxOrder = m;
        if (!(e > 0))
            break;
    }
    if (maxOrder == 0)
        return;

    // Order by the expected coded size: about ½·log2(energy / 2n) bits per residual.
    const int basePrecision = qlpPrecision(n);
    int order = 1;
    double bestCost = 1e300;
    for (int m = 1; m <= maxOrder; ++m) {
        const double scaled = energy[size_t(m)] * 0.5 / n;
        const double bitsPerSample = scaled > 1 ? 0.5 * std::log2(scaled) : 0.0;
        const double cost = bitsPerSample * (n - m) + double(m) * double(basePrecision + bps);
        if (cost < bestCost) {
            bestCost = cost;
            order = m;
        }
    }

    // Quantise with the error carried forward, keeping the 32-bit prediction exact.
    const int precision = std::min(basePrecision, 32 - bps - floorLog2(std::uint64_t(order)));
    if (precision < 5)
        return;
    const auto& lp = coeffs[size_t(order)];
    double cmax = 0;
    for (int j = 0; j < order; ++j)
        cmax = std::max(cmax, std::abs(lp[size_t(j)]));
    if (!(cmax > 0))
        return;
    int exponent;
    std::frexp(cmax, &exponent);
    int shift = (precision - 1) - exponent;
    if (shift < 0)
        return;
    shift = std::min(shift, 15);
    const std::int32_t qmax = (1 << (precision - 1)) - 1;
    const std::int32_t qmin = -(1 << (precision - 1));
    std::array<std::int32_t, kMaxLpcOrder> q {};
    double carry = 0;
    for (int j = 0; j < order; ++j) {
        carry += lp[size_t(j)] * double(1 << shift);
        const auto v = std::clamp(std::int32_t(std::lround(carry)), qmin, qmax);
        carry -= v;
        q[size_t(j)] = v;
    }

    std::int32_t* r = work.residual[1].data();
    m_kernels.lpcResidual(s, n, q.data(), order, shift, bps, r);
    const RiceChoice rice = chooseRice(m_kernels, r, n, order);
    const std::uint64_t lpcHeader = header + std::uint64_t(order) * std::uint64_t(bps) + 4 + 5
        + std::uint64_t(order) * std::uint64_t(precision);
    if (lpcHeader + rice.bits < work.subframe.bits) {
        Subframe& sf = work.subframe;
        sf.type = Subframe::Type::lpc;
        sf.order = order;
        sf.precision = precision;
        sf.shift = shift;
        sf.qlp = q;
        sf.residual = r;
        applyRice(sf, rice, lpcHeader);
    }
}

void FrameEncoder::writeSubframe(BitWriter& bw, const Subframe& sf, int n) const
{
    int typeCode = 0;
    switch (sf.type) {
    case Subframe::Type::constant:
        typeCode = 0;
        break;
    case Subframe::Type::verbatim:
        typeCode = 1;
        break;
    case Subframe::Type::fixed:
        typeCode = 8 | sf.order;
        break;
    case Subframe::Type::lpc:
        typeCode = 32 | (sf.order - 1);
        break;
    }
    // Zero pad bit, six type bits, the wasted-bits flag; then the count less one in unary.
    bw.put(std::uint32_t(typeCode) << 1 | (sf.wasted > 0 ? 1u : 0u), 8);
    if (sf.wasted > 0) {
        bw.putZeros(std::uint32_t(sf.wasted - 1));
        bw.put(1, 1);
    }
    const int bps = sf.bps;
    switch (sf.type) {
    case Subframe::Type::constant:
        bw.putSigned(sf.signal[0], bps);
        return;
    case Subframe::Type::verbatim:
        for (int i = 0; i < n; ++i)
            bw.putSigned(sf.signal[i], bps);
        return;
    case Subframe::Type::fixed:
    case Subframe::Type::lpc:
        break;
    }
    for (int i = 0; i < sf.order; ++i)
        bw.putSigned(sf.signal[i], bps);
    if (sf.type == Subframe::Type::lpc) {
        bw.put(std::uint32_t(sf.precision - 1), 4);
        bw.putSigned(sf.shift, 5);
        for (int j = 0; j < sf.order; ++j)
            bw.putSigned(sf.qlp[size_t(j)], sf.precision);
    }
    bw.put(std::uint32_t(sf.riceMethod), 2);
    bw.put(std::uint32_t(sf.partitionOrder), 4);
    const int parts = 1 << sf.partitionOrder;
    const int paramBits = sf.riceMethod ? 5 : 4;
    const std::int32_t* r = sf.residual;
    for (int p = 0; p < parts; ++p) {
        const int k = sf.params[size_t(p)];
        bw.put(std::uint32_t(k), paramBits);
        const int count = (n >> sf.partitionOrder) - (p == 0 ? sf.order : 0);
        m_kernels.putRiceRun(bw, r, count, k);
        r += count;
    }
}

FrameEncoder::~FrameEncoder() = default;

} // namespace lumavert::FLACEncoder
