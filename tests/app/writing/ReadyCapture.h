#pragma once

#include "app/context/CapturedSelection.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace lumavert::test {

// A selection read that answers at once with what `read` gives, whatever the budget.
inline auto readyCapture(std::function<CapturedSelection()> read)
{
    return [read = std::move(read)](
               std::chrono::milliseconds) -> QCoro::Task<std::optional<CapturedSelection>> {
        co_return read();
    };
}

} // namespace lumavert::test
