#pragma once

#include "core/base/CancelToken.h"
#include "core/base/TextModel.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// Fills the empty fields of the form another application shows from the user's own details,
// and takes the last fill back. Nothing is ever submitted. Main thread.
class AgentFormFilling
{
public:
    // What a fill ended with. `progress`: the message tells how far it got ("Filled 2 of 4.
    // Nothing's been sent."); `stopped`: the user stopped it.
    struct Result
    {
        QString message;
        bool progress = false;
        bool stopped = false;
        bool operator==(const Result&) const = default;
    };

    // What an undo did; `notFront` when there was nothing to take back.
    struct Undo
    {
        int cleared = 0;
        int filled = 0;
        bool notFront = false;
        bool operator==(const Undo&) const = default;
    };

    virtual ~AgentFormFilling() = default;

    // Fills the form of `pid` for the spoken request, reporting its status line through
    // `onLabel` and the fraction done through `onProgress`; `stop` stops it between fields.
    virtual QCoro::Task<Result> fill(qint32 pid, QString spoken, std::shared_ptr<TextModel> model,
        std::function<void(std::optional<QString>)> onLabel,
        std::function<void(std::optional<double>)> onProgress, CancelToken stop)
        = 0;
    // Clears what the last fill typed, newest field first.
    virtual QCoro::Task<Undo> undoFill() = 0;
};

} // namespace lumavert
