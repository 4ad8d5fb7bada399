#pragma once

#include <cstdint>

namespace lumavert::FLACEncoder {

class BitWriter;

// The encoder's inner loops over one channel of one block. Two sets compute the same: one for
// every x86-64 (and other) processor, one with AVX2 and FMA chosen at run time where the
// processor has them. The integer results are identical between the sets; the autocorrelation
// differs only by rounding.
struct Kernels
{
    // Sums of |residual| of the fixed predictors of orders 0 to 4 over samples 4 to n - 1.
    void (*fixedAbsSums)(const std::int32_t* x, int n, std::uint64_t* sums);
    // Residual of the fixed predictor of `order` (0 to 4): n - order values.
    void (*fixedResidual)(const std::int32_t* x, int n, int order, std::int32_t* r);
    // Residual of the quantised predictor `q` (1 to 8 coefficients) of samples of `bps` bits:
    // n - order values.
    void (*lpcResidual)(const std::int32_t* x, int n, const std::int32_t* q, int order, int shift,
        int bps, std::int32_t* r);
    // The samples times `window` into `windowed`, and their autocorrelation at lags 0 to 8.
    void (*autocorrelation)(
        const std::int32_t* x, const double* window, int n, double* windowed, double* ac);
    // Sum of the residuals folded to unsigned (0, -1, 1, -2… as 0, 1, 2, 3…).
    std::uint64_t (*foldedSum)(const std::int32_t* r, int count);
    // The Rice codes of `count` residuals with parameter `k` (0 to 30), as
    // BitWriter::putRiceRun writes them.
    void (*putRiceRun)(BitWriter& writer, const std::int32_t* r, int count, int k);
};

inline constexpr int kAutocorrelationLags = 9;

const Kernels& portableKernels();
// Null where the processor lacks AVX2 or FMA.
const Kernels* avx2Kernels();
// The fastest set this processor runs.
const Kernels& bestKernels();

} // namespace lumavert::FLACEncoder
