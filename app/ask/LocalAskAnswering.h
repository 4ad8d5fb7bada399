#pragma once

#include "base/CancelToken.h"
#include "base/SendScope.h"
#include "core/agent/AskAnswer.h"
#include "core/agent/LocalAsk.h"
#include "core/cloud/GeminiClient.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include <optional>

namespace lumavert {

// Answers a question from the user's own drafts, meetings, dictations and transcriptions.
class LocalAskAnswering
{
public:
    using Result = tl::expected<std::optional<AskAnswer>, GeminiClient::Failure>;

    virtual ~LocalAskAnswering() = default;

    // No answer only when nothing matched and `answerWhenEmpty` is false; a failed model call
    // is the failure.
    virtual QCoro::Task<Result> answer(QString question, QSet<LocalAsk::Kind> kinds,
        std::optional<LocalAsk::Plan> plan, bool answerWhenEmpty,
        std::optional<QString> conversation, SendScope send, CancelToken cancel)
        = 0;
};

} // namespace lumavert
