#include "core/cloud/flac/Kernels.h"

#include "core/cloud/flac/BitWriter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define LUMAVERT_FLAC_AVX2 1
#endif

namespace lumavert::FLACEncoder {

namespace {

inline std::uint32_t fold(std::int32_t r)
{
    return (std::uint32_t(r) << 1) ^ std::uint32_t(r >> 31);
}

// Blocks a lane sums before it is widened: each fixed residual of a 17-bit signal is below
// 2^21, so 1,024 of them fit 32 unsigned bits.
constexpr int kLaneSpan = 1024;

// Residuals of the fixed orders at one sample, from the differences of the samples before it.
struct FixedAt
{
    std::int32_t e1, e2, e3, e4;
};

inline FixedAt fixedAt(const std::int32_t* x, int i)
{
    const std::int32_t d0 = x[i] - x[i - 1], d1 = x[i - 1] - x[i - 2], d2 = x[i - 2] - x[i - 3],
                       d3 = x[i - 3] - x[i - 4];
    const std::int32_t e2 = d0 - d1, f = d1 - d2, g = d2 - d3;
    const std::int32_t e3 = e2 - f;
    return { d0, e2, e3, e3 - (f - g) };
}

void fixedTailSums(const std::int32_t* x, int from, int n, std::uint64_t* sums)
{
    for (int i = from; i < n; ++i) {
        const FixedAt e = fixedAt(x, i);
        sums[0] += std::uint32_t(std::abs(x[i]));
        sums[1] += std::uint32_t(std::abs(e.e1));
        sums[2] += std::uint32_t(std::abs(e.e2));
        sums[3] += std::uint32_t(std::abs(e.e3));
        sums[4] += std::uint32_t(std::abs(e.e4));
    }
}

void fixedResidualFrom(const std::int32_t* x, int from, int n, int order, std::int32_t* r)
{
    switch (order) {
    case 0:
        for (int i = from; i < n; ++i)
            r[i] = x[i];
        break;
    case 1:
        for (int i = std::max(from, 1); i < n; ++i)
            r[i - 1] = x[i] - x[i - 1];
        break;
    case 2:
        for (int i = std::max(from, 2); i < n; ++i)
            r[i - 2] = x[i] - 2 * x[i - 1] + x[i - 2];
        break;
    case 3:
        for (int i = std::max(from, 3); i < n; ++i)
            r[i - 3] = x[i] - 3 * x[i - 1] + 3 * x[i - 2] - x[i - 3];
        break;
    default:
        for (int i = std::max(from, 4); i < n; ++i)
            r[i - 4] = x[i] - 4 * x[i - 1] + 6 * x[i - 2] - 4 * x[i - 3] + x[i - 4];
        break;
    }
}

template<int Order>
void lpcResidualFrom(
    const std::int32_t* x, int from, int n, const std::int32_t* q, int shift, std::int32_t* r)
{
    std::array<std::int32_t, Order> c;
    std::copy(q, q + Order, c.begin());
    // Coefficient j multiplies the sample j + 1 places back.
    for (int i = std::max(from, Order); i < n; ++i) {
        std::int32_t sum = 0;
        for (int j = 0; j < Order; ++j)
            sum += c[size_t(j)] * x[i - 1 - j];
        r[i - Order] = x[i] - (sum >> shift);
    }
}

void lpcResidualTail(const std::int32_t* x, int from, int n, const std::int32_t* q, int order,
    int shift, std::int32_t* r)
{
    switch (order) {
    case 1:
        return lpcResidualFrom<1>(x, from, n, q, shift, r);
    case 2:
        return lpcResidualFrom<2>(x, from, n, q, shift, r);
    case 3:
        return lpcResidualFrom<3>(x, from, n, q, shift, r);
    case 4:
        return lpcResidualFrom<4>(x, from, n, q, shift, r);
    case 5:
        return lpcResidualFrom<5>(x, from, n, q, shift, r);
    case 6:
        return lpcResidualFrom<6>(x, from, n, q, shift, r);
    case 7:
        return lpcResidualFrom<7>(x, from, n, q, shift, r);
    default:
        return lpcResidualFrom<8>(x, from, n, q, shift, r);
    }
}

// The lags of the first samples, which the vector loops start after, and of the last ones.
void autocorrelationEdges(const double* d, int n, int start, int end, double* ac)
{
    for (int lag = 0; lag < kAutocorrelationLags; ++lag) {
        double sum = 0;
        for (int t = lag; t < std::min(start, n); ++t)
            sum += d[t] * d[t - lag];
        for (int t = std::max(end, lag); t < n; ++t)
            sum += d[t] * d[t - lag];
        ac[lag] += sum;
    }
}

// Portable SIMD through the compilers' vector types (SSE2 on every x86-64).
using Int4 = std::int32_t __attribute__((vector_size(16)));
using Double2 = double __attribute__((vector_size(16)));

inline Int4 load4(const std::int32_t* p)
{
    Int4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline Double2 load2(const double* p)
{
    Double2 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline Int4 abs4(Int4 v)
{
    const Int4 sign = v >> 31;
    return (v ^ sign) - sign;
}

inline std::uint64_t sumLanes(Int4 v)
{
    return std::uint64_t(std::uint32_t(v[0])) + std::uint32_t(v[1]) + std::uint32_t(v[2])
        + std::uint32_t(v[3]);
}

void fixedAbsSumsPortable(const std::int32_t* x, int n, std::uint64_t* sums)
{
    std::fill(sums, sums + 5, 0);
    int i = 4;
    while (i + 4 <= n) {
        Int4 a0 {}, a1 {}, a2 {}, a3 {}, a4 {};
        const int stop = std::min(n - 3, i + 4 * kLaneSpan);
        for (; i < stop; i += 4) {
            const Int4 x0 = load4(x + i), x1 = load4(x + i - 1), x2 = load4(x + i - 2),
                       x3 = load4(x + i - 3), x4 = load4(x + i - 4);
            const Int4 e1 = x0 - x1;
            const Int4 e2 = e1 - (x1 - x2);
            const Int4 e3 = e2 - ((x1 - x2) - (x2 - x3));
            const Int4 e4 = e3 - (((x1 - x2) - (x2 - x3)) - ((x2 - x3) - (x3 - x4)));
            a0 += abs4(x0);
            a1 += abs4(e1);
            a2 += abs4(e2);
            a3 += abs4(e3);
            a4 += abs4(e4);
        }
        sums[0] += sumLanes(a0);
        sums[1] += sumLanes(a1);
        sums[2] += sumLanes(a2);
        sums[3] += sumLanes(a3);
        sums[4] += sumLanes(a4);
    }
    fixedTailSums(x, i, n, sums);
}

void fixedResidualPortable(const std::int32_t* x, int n, int order, std::int32_t* r)
{
    fixedResidualFrom(x, 0, n, order, r);
}

void lpcResidualPortable(
    const std::int32_t* x, int n, const std::int32_t* q, int order, int shift, int, std::int32_t* r)
{
    lpcResidualTail(x, 0, n, q, order, shift, r);
}

void autocorrelationPortable(const std::int32_t* x, const double* w, int n, double* d, double* ac)
{
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        using Int2 = std::int32_t __attribute__((vector_size(8)));
        Int2 pair;
        std::memcpy(&pair, x + i, sizeof pair);
        const Double2 v = __builtin_convertvector(pair, Double2) * load2(w + i);
        std::memcpy(d + i, &v, sizeof v);
    }
    for (; i < n; ++i)
        d[i] = double(x[i]) * w[i];

    // Three lags per pass over the data, two samples per step, from the first sample that
    // every lag has.
    constexpr int start = kAutocorrelationLags - 1;
    int end = start;
    for (int lag = 0; lag < kAutocorrelationLags; lag += 3) {
        Double2 a0 {}, a1 {}, a2 {};
        int t = start;
        for (; t + 2 <= n; t += 2) {
            const Double2 v = load2(d + t);
            a0 += v * load2(d + t - lag);
            a1 += v * load2(d + t - lag - 1);
            a2 += v * load2(d + t - lag - 2);
        }
        end = t;
        ac[lag] = a0[0] + a0[1];
        ac[lag + 1] = a1[0] + a1[1];
        ac[lag + 2] = a2[0] + a2[1];
    }
    autocorrelationEdges(d, n, start, std::max(end, start), ac);
}

std::uint64_t foldedSumPortable(const std::int32_t* r, int count)
{
    std::uint64_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum += fold(r[i]);
    return sum;
}

void putRiceRunPortable(BitWriter& writer, const std::int32_t* r, int count, int k)
{
    writer.putRiceRun(r, count, k);
}

#ifdef LUMAVERT_FLAC_AVX2

#define AVX2 __attribute__((target("avx2,fma")))

AVX2 inline __m256i loadInt8(const std::int32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

AVX2 inline void storeInt8(std::int32_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

AVX2 inline std::uint64_t sumUnsignedLanes(__m256i v)
{
    const __m256i wide = _mm256_add_epi64(_mm256_cvtepu32_epi64(_mm256_castsi256_si128(v)),
        _mm256_cvtepu32_epi64(_mm256_extracti128_si256(v, 1)));
    const __m128i half
        = _mm_add_epi64(_mm256_castsi256_si128(wide), _mm256_extracti128_si256(wide, 1));
    return std::uint64_t(_mm_cvtsi128_si64(half)) + std::uint64_t(_mm_extract_epi64(half, 1));
}

AVX2 void fixedAbsSumsAvx2(const std::int32_t* x, int n, std::uint64_t* sums)
{
    std::fill(sums, sums + 5, 0);
    int i = 4;
    while (i + 8 <= n) {
        __m256i a0 = _mm256_setzero_si256(), a1 = a0, a2 = a0, a3 = a0, a4 = a0;
        const int stop = std::min(n - 7, i + 8 * kLaneSpan);
        for (; i < stop; i += 8) {
            const __m256i x0 = loadInt8(x + i), x1 = loadInt8(x + i - 1), x2 = loadInt8(x + i - 2),
                          x3 = loadInt8(x + i - 3), x4 = loadInt8(x + i - 4);
            const __m256i d0 = _mm256_sub_epi32(x0, x1), d1 = _mm256_sub_epi32(x1, x2),
                          d2 = _mm256_sub_epi32(x2, x3), d3 = _mm256_sub_epi32(x3, x4);
            const __m256i e2 = _mm256_sub_epi32(d0, d1), f = _mm256_sub_epi32(d1, d2),
                          g = _mm256_sub_epi32(d2, d3);
            const __m256i e3 = _mm256_sub_epi32(e2, f);
            const __m256i e4 = _mm256_sub_epi32(e3, _mm256_sub_epi32(f, g));
            a0 = _mm256_add_epi32(a0, _mm256_abs_epi32(x0));
            a1 = _mm256_add_epi32(a1, _mm256_abs_epi32(d0));
            a2 = _mm256_add_epi32(a2, _mm256_abs_epi32(e2));
            a3 = _mm256_add_epi32(a3, _mm256_abs_epi32(e3));
            a4 = _mm256_add_epi32(a4, _mm256_abs_epi32(e4));
        }
        sums[0] += sumUnsignedLanes(a0);
        sums[1] += sumUnsignedLanes(a1);
        sums[2] += sumUnsignedLanes(a2);
        sums[3] += sumUnsignedLanes(a3);
        sums[4] += sumUnsignedLanes(a4);
    }
    fixedTailSums(x, i, n, sums);
}

AVX2 void fixedResidualAvx2(const std::int32_t* x, int n, int order, std::int32_t* r)
{
    int i = order;
    for (; i + 8 <= n; i += 8) {
        __m256i v = loadInt8(x + i);
        // Each difference pass lowers the order by one: Δ^k x[i] from the k samples before.
        if (order >= 1) {
            const __m256i x1 = loadInt8(x + i - 1);
            __m256i d = _mm256_sub_epi32(v, x1);
            if (order >= 2) {
                const __m256i x2 = loadInt8(x + i - 2);
                const __m256i d1 = _mm256_sub_epi32(x1, x2);
                __m256i e = _mm256_sub_epi32(d, d1);
                if (order >= 3) {
                    const __m256i x3 = loadInt8(x + i - 3);
                    const __m256i d2 = _mm256_sub_epi32(x2, x3);
                    const __m256i f = _mm256_sub_epi32(d1, d2);
                    e = _mm256_sub_epi32(e, f);
                    if (order >= 4) {
                        const __m256i d3 = _mm256_sub_epi32(x3, loadInt8(x + i - 4));
                        e = _mm256_sub_epi32(e, _mm256_sub_epi32(f, _mm256_sub_epi32(d2, d3)));
                    }
                }
                d = e;
            }
            v = d;
        }
        storeInt8(r + i - order, v);
    }
    fixedResidualFrom(x, i, n, order, r);
}

template<int Order>
AVX2 void lpcResidualAvx2Of(
    const std::int32_t* x, int n, const std::int32_t* q, int shift, std::int32_t* r)
{
    __m256i c[Order];
    for (int j = 0; j < Order; ++j)
        c[j] = _mm256_set1_epi32(q[j]);
    const __m128i count = _mm_cvtsi32_si128(shift);
    int i = Order;
    for (; i + 8 <= n; i += 8) {
        __m256i sum = _mm256_mullo_epi32(c[0], loadInt8(x + i - 1));
#pragma GCC unroll 8
        for (int j = 1; j < Order; ++j)
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(c[j], loadInt8(x + i - 1 - j)));
        storeInt8(r + i - Order, _mm256_sub_epi32(loadInt8(x + i), _mm256_sra_epi32(sum, count)));
    }
    lpcResidualFrom<Order>(x, i, n, q, shift, r);
}

// Samples of at most 16 bits as 16-bit pairs, so one multiply-add gives two terms of eight
// predictions: each pair of coefficients meets each pair of samples, the even outputs from one
// load and the odd from another. The sums wrap as the 32-bit products' would.
template<int Pairs>
AVX2 void lpcResidualPairsAvx2(const std::int32_t* x, const std::int16_t* y, int n,
    const std::int32_t* q, int order, int shift, std::int32_t* r)
{
    __m256i c[Pairs];
    for (int p = 0; p < Pairs; ++p) {
        const auto nearer = std::uint32_t(q[2 * p]);
        const auto farther = 2 * p + 1 < order ? std::uint32_t(q[2 * p + 1]) : 0u;
        c[p] = _mm256_set1_epi32(std::int32_t(nearer << 16 | (farther & 0xFFFFu)));
    }
    const __m128i count = _mm_cvtsi32_si128(shift);
    // From the first sample whose every pair lies inside the block.
    const int first = std::min(2 * Pairs, n);
    lpcResidualTail(x, order, first, q, order, shift, r);
    int i = first;
    for (; i + 16 <= n; i += 16) {
        __m256i even = _mm256_setzero_si256(), odd = even;
#pragma GCC unroll 4
        for (int p = 0; p < Pairs; ++p) {
            const auto* at = y + i - 2 - 2 * p;
            even = _mm256_add_epi32(even,
                _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), c[p]));
            odd = _mm256_add_epi32(odd,
                _mm256_madd_epi16(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1)), c[p]));
        }
        const __m256i low = _mm256_unpacklo_epi32(even, odd);
        const __m256i high = _mm256_unpackhi_epi32(even, odd);
        const __m256i front = _mm256_permute2x128_si256(low, high, 0x20);
        const __m256i back = _mm256_permute2x128_si256(low, high, 0x31);
        storeInt8(r + i - order, _mm256_sub_epi32(loadInt8(x + i), _mm256_sra_epi32(front, count)));
        storeInt8(r + i + 8 - order,
            _mm256_sub_epi32(loadInt8(x + i + 8), _mm256_sra_epi32(back, count)));
    }
    lpcResidualTail(x, i, n, q, order, shift, r);
}

// The longest block the 16-bit form copies onto the stack.
constexpr int kNarrowSpan = 4608;

AVX2 void lpcResidualAvx2(const std::int32_t* x, int n, const std::int32_t* q, int order, int shift,
    int bps, std::int32_t* r)
{
    bool narrow = bps <= 16 && n <= kNarrowSpan;
    for (int j = 0; j < order; ++j)
        narrow = narrow && q[j] > -32768 && q[j] < 32768;
    if (narrow) {
        alignas(32) std::int16_t y[kNarrowSpan];
        int i = 0;
        for (; i + 16 <= n; i += 16)
            _mm256_store_si256(reinterpret_cast<__m256i*>(y + i),
                _mm256_permute4x64_epi64(
                    _mm256_packs_epi32(loadInt8(x + i), loadInt8(x + i + 8)), 0xD8));
        for (; i < n; ++i)
            y[i] = std::int16_t(x[i]);
        switch ((order + 1) / 2) {
        case 1:
            return lpcResidualPairsAvx2<1>(x, y, n, q, order, shift, r);
        case 2:
            return lpcResidualPairsAvx2<2>(x, y, n, q, order, shift, r);
        case 3:
            return lpcResidualPairsAvx2<3>(x, y, n, q, order, shift, r);
        default:
            return lpcResidualPairsAvx2<4>(x, y, n, q, order, shift, r);
        }
    }
    switch (order) {
    case 1:
        return lpcResidualAvx2Of<1>(x, n, q, shift, r);
    case 2:
        return lpcResidualAvx2Of<2>(x, n, q, shift, r);
    case 3:
        return lpcResidualAvx2Of<3>(x, n, q, shift, r);
    case 4:
        return lpcResidualAvx2Of<4>(x, n, q, shift, r);
    case 5:
        return lpcResidualAvx2Of<5>(x, n, q, shift, r);
    case 6:
        return lpcResidualAvx2Of<6>(x, n, q, shift, r);
    case 7:
        return lpcResidualAvx2Of<7>(x, n, q, shift, r);
    default:
        return lpcResidualAvx2Of<8>(x, n, q, shift, r);
    }
}

AVX2 void autocorrelationAvx2(const std::int32_t* x, const double* w, int n, double* d, double* ac)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d v
            = _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i)));
        _mm256_storeu_pd(d + i, _mm256_mul_pd(v, _mm256_loadu_pd(w + i)));
    }
    for (; i < n; ++i)
        d[i] = double(x[i]) * w[i];

    // Every lag in one pass, four samples per step, from the first sample that every lag has.
    constexpr int start = kAutocorrelationLags - 1;
    __m256d a[kAutocorrelationLags];
    for (auto& v : a)
        v = _mm256_setzero_pd();
    int t = start;
    for (; t + 4 <= n; t += 4) {
        const __m256d v = _mm256_loadu_pd(d + t);
        // Unrolled, so the sums stay in registers.
#pragma GCC unroll 9
        for (int lag = 0; lag < kAutocorrelationLags; ++lag)
            a[lag] = _mm256_fmadd_pd(v, _mm256_loadu_pd(d + t - lag), a[lag]);
    }
    for (int lag = 0; lag < kAutocorrelationLags; ++lag) {
        const __m128d half
            = _mm_add_pd(_mm256_castpd256_pd128(a[lag]), _mm256_extractf128_pd(a[lag], 1));
        ac[lag] = _mm_cvtsd_f64(_mm_add_sd(half, _mm_unpackhi_pd(half, half)));
    }
    autocorrelationEdges(d, n, start, std::max(t, start), ac);
}

AVX2 std::uint64_t foldedSumAvx2(const std::int32_t* r, int count)
{
    __m256i lo = _mm256_setzero_si256(), hi = lo;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i v = loadInt8(r + i);
        const __m256i f = _mm256_xor_si256(_mm256_slli_epi32(v, 1), _mm256_srai_epi32(v, 31));
        lo = _mm256_add_epi64(lo, _mm256_cvtepu32_epi64(_mm256_castsi256_si128(f)));
        hi = _mm256_add_epi64(hi, _mm256_cvtepu32_epi64(_mm256_extracti128_si256(f, 1)));
    }
    const __m256i both = _mm256_add_epi64(lo, hi);
    const __m128i half
        = _mm_add_epi64(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1));
    std::uint64_t sum
        = std::uint64_t(_mm_cvtsi128_si64(half)) + std::uint64_t(_mm_extract_epi64(half, 1));
    for (; i < count; ++i)
        sum += fold(r[i]);
    return sum;
}

// Eight codes at a time are folded, measured and joined in pairs in vector lanes, so the
// packer only places each pair.
AVX2 void putRiceRunAvx2(BitWriter& writer, const std::int32_t* r, int count, int k)
{
    constexpr int kChunk = 128;
    alignas(32) std::uint64_t values[kChunk / 2];
    alignas(32) std::uint64_t lengths[kChunk / 2];
    const __m128i shift = _mm_cvtsi32_si128(k);
    const __m256i low = _mm256_set1_epi32(std::int32_t((1u << k) - 1u));
    const __m256i stop = _mm256_set1_epi32(std::int32_t(1u << k));
    const __m256i width = _mm256_set1_epi32(k + 1);
    // Longer quotients only need to mark the pair as too long for one word.
    const __m256i cap = _mm256_set1_epi32(64);
    const __m256i lower = _mm256_set1_epi64x(0xFFFFFFFF);
    int i = 0;
    while (count - i >= 8) {
        const int chunk = std::min(kChunk, (count - i) & ~7);
        for (int c = 0; c < chunk; c += 8) {
            const __m256i v = loadInt8(r + i + c);
            const __m256i folded
                = _mm256_xor_si256(_mm256_slli_epi32(v, 1), _mm256_srai_epi32(v, 31));
            const __m256i bits
                = _mm256_add_epi32(_mm256_min_epu32(_mm256_srl_epi32(folded, shift), cap), width);
            const __m256i code = _mm256_or_si256(_mm256_and_si256(folded, low), stop);
            // The earlier code of each pair sits in the low half of a 64-bit lane.
            const __m256i joined = _mm256_or_si256(
                _mm256_sllv_epi64(_mm256_and_si256(code, lower), _mm256_srli_epi64(bits, 32)),
                _mm256_srli_epi64(code, 32));
            const __m256i total
                = _mm256_add_epi64(_mm256_and_si256(bits, lower), _mm256_srli_epi64(bits, 32));
            _mm256_store_si256(reinterpret_cast<__m256i*>(values + c / 2), joined);
            _mm256_store_si256(reinterpret_cast<__m256i*>(lengths + c / 2), total);
        }
        writer.putRicePairs(values, lengths, r + i, chunk / 2, k);
        i += chunk;
    }
    writer.putRiceRun(r + i, count - i, k);
}

#undef AVX2

#endif

} // namespace

const Kernels& portableKernels()
{
    static constexpr Kernels kernels { fixedAbsSumsPortable, fixedResidualPortable,
        lpcResidualPortable, autocorrelationPortable, foldedSumPortable, putRiceRunPortable };
    return kernels;
}

const Kernels* avx2Kernels()
{
#ifdef LUMAVERT_FLAC_AVX2
    static constexpr Kernels kernels { fixedAbsSumsAvx2, fixedResidualAvx2, lpcResidualAvx2,
        autocorrelationAvx2, foldedSumAvx2, putRiceRunAvx2 };
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return supported ? &kernels : nullptr;
#else
    return nullptr;
#endif
}

const Kernels& bestKernels()
{
    static const Kernels& best = avx2Kernels() ? *avx2Kernels() : portableKernels();
    return best;
}

} // namespace lumavert::FLACEncoder
