#pragma once

#include "base/TextModel.h"
#include "base/WritingRequest.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumavert {

// Where writing requests are served: on the user's own key, or through the account.
class WritingBackend
{
public:
    virtual ~WritingBackend() = default;

    // `target`: the bundle identifier of the application that holds the text.
    virtual QCoro::Task<TextModel::Result> run(
        WritingRequest request, std::optional<QString> target, TextModel::Call call = {})
        = 0;
    // Whether every tool, the screen-reading ones and typed instructions included, runs here.
    virtual QCoro::Task<bool> supportsAllTools() = 0;
};

} // namespace lumavert
