#include "core/cloud/EdgeWritingBackend.h"

#include "base/Intent.h"
#include "base/Log.h"

namespace lumavert {
namespace {

bool isAssistTool(WritingTool tool)
{
    switch (tool) {
    case WritingTool::summarize:
    case WritingTool::explain:
    case WritingTool::reply:
    case WritingTool::instruct:
        return true;
    default:
        return false;
    }
}

constexpr int kSkippedCap = 5;

} // namespace

ImproveBody EdgeWritingBackend::makeBody(
    const WritingRequest& request, const std::optional<QString>& app, bool includeScreen)
{
    ImproveBody body;
    body.text = request.text;
    body.action = request.tool.rawValue();
    body.p1 = request.custom ? std::optional<QString>(request.custom->promptInstruction())
                             : request.option;
    if (request.tool == WritingTool::changeTone && request.strength)
        body.p2 = *request.strength == WritingTone::Strength::more ? QStringLiteral("more")
                                                                   : QStringLiteral("less");
    if (!request.shown.isEmpty())
        body.skipped
            = request.shown.mid(std::max<qsizetype>(0, request.shown.size() - kSkippedCap));
    body.app = app;
    if (includeScreen)
        body.screen = request.screen;
    return body;
}

WritingToolsError EdgeWritingBackend::writingError(const EdgeError& error)
{
    switch (error.kind()) {
    case EdgeError::Case::server:
        return WritingToolsError(error.status() == 429 ? WritingToolsError::Case::quota
                                                       : WritingToolsError::Case::unavailable);
    case EdgeError::Case::signedOut:
    case EdgeError::Case::accountDeleted:
        return WritingToolsError::other(error.message());
    case EdgeError::Case::offline:
        return WritingToolsError(WritingToolsError::Case::offline);
    }
    return WritingToolsError(WritingToolsError::Case::unavailable);
}

QCoro::Task<TextModel::Result> EdgeWritingBackend::run(
    WritingRequest request, std::optional<QString> target, TextModel::Call call)
{
    // Shared with the request, so that an answer arriving after the backend went touches nothing
    // of it.
    const std::shared_ptr<std::optional<bool>> knownEngine = m_knownEngine;
    if (isAssistTool(request.tool) && *knownEngine == false)
        co_return tl::make_unexpected(WritingToolsError::other(
            QStringLiteral("This tool isn't available on Lumavert's servers yet.")));
    QPointer<EdgeClient> client = m_client;
    if (!client)
        co_return tl::make_unexpected(writingError(EdgeError::signedOut()));

    const ImproveBody body = makeBody(request, target, *knownEngine != false);
    auto answer = co_await client->improve(body, call.send, call.cancel);
    if (!answer) {
        if (answer.error().isCancelled())
            co_return tl::make_unexpected(WritingToolsError(WritingToolsError::Case::unavailable));
        qCInfo(Log::transcription(), "EdgeWritingBackend: %s",
            qUtf8Printable(answer.error().error->caseName()));
        co_return tl::make_unexpected(writingError(*answer.error().error));
    }
    *knownEngine = answer->engine.has_value();
    const QString cleaned = Intent::cleanReply(answer->result, request.text);
    if (cleaned.isEmpty())
        co_return tl::make_unexpected(WritingToolsError(WritingToolsError::Case::empty));
    co_return cleaned;
}

QCoro::Task<bool> EdgeWritingBackend::supportsAllTools()
{
    co_return m_knownEngine->value_or(true);
}

} // namespace lumavert
