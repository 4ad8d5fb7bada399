#pragma once

#include "core/cloud/EdgeClient.h"
#include "core/cloud/WritingBackend.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace lumavert {

// Runs writing tools through the signed-in account. Remembers whether the server's last answer
// named the engine that served it: a server that stops naming one serves neither the four newer
// tools nor the screen text until an answer names an engine again. Use it on one thread.
class EdgeWritingBackend final : public WritingBackend
{
public:
    explicit EdgeWritingBackend(QPointer<EdgeClient> client)
        : m_client(std::move(client))
    {
    }

    QCoro::Task<TextModel::Result> run(
        WritingRequest request, std::optional<QString> target, TextModel::Call call = {}) override;
    QCoro::Task<bool> supportsAllTools() override;

    std::optional<bool> knownEngine() const { return *m_knownEngine; }

    static ImproveBody makeBody(
        const WritingRequest& request, const std::optional<QString>& app, bool includeScreen);
    static WritingToolsError writingError(const EdgeError& error);

private:
    QPointer<EdgeClient> m_client;
    std::shared_ptr<std::optional<bool>> m_knownEngine = std::make_shared<std::optional<bool>>();
};

} // namespace lumavert
