#pragma once

#include "base/CancelToken.h"
#include "base/ModelImage.h"
#include "base/SendScope.h"
#include "base/WritingToolsError.h"

#include <QString>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// One-shot text generation: one prompt (and images) in, the model's answer out.
class TextModel
{
public:
    using Result = tl::expected<QString, WritingToolsError>;

    // Where the send is recorded (nothing without a ledger) and what cancels it. Not an
    // aggregate: GCC 12 destroys aggregate temporaries in co_await expressions twice.
    struct Call
    {
        Call() = default;
        Call(SendScope send, CancelToken cancel = {})
            : send(std::move(send))
            , cancel(std::move(cancel))
        {
        }
        SendScope send;
        CancelToken cancel;
        // The system instruction the prompt is read under, if any.
        std::optional<QString> system;
    };

    virtual ~TextModel() = default;

    virtual QCoro::Task<Result> generate(QString prompt, Call call = {}) = 0;
    virtual QCoro::Task<Result> generate(
        QString prompt, std::vector<ModelImage> images, Call call = {})
        = 0;
};

// Makes the model of a name at a thinking level (none: the model's own); null when none can be
// made. Handed in by whoever owns the model's client and key.
using TextModelFactory = std::function<std::shared_ptr<TextModel>(
    const QString& modelName, const std::optional<QString>& thinking)>;

} // namespace lumavert
