#pragma once

#include "app/writing/SelectionCapture.h"
#include "app/writing/WritingToolsController.h"
#include "core/cloud/GeminiClient.h"
#include "core/finishing/PromptPack.h"
#include "core/input/InsertionCoordinator.h"
#include "core/writing/GeminiTextModel.h"
#include "core/writing/WritingToolsEngine.h"
#include "platform/linux/QClipboardPasteboard.h"
#include "platform/linux/XTestKeySynthesizer.h"

#include <QCoreApplication>
#include <QUrl>

#include <memory>
#include <optional>

namespace lumavert::test {

// The writing tools over the given desktop backends, with their model at `endpoint` (a fake
// Gemini server) and every wait on `clock`. Nothing when the prompt pack does not load.
inline std::optional<WritingToolsController::Services> desktopWritingTools(
    std::shared_ptr<Accessibility> accessibility, std::shared_ptr<Workspace> workspace,
    std::shared_ptr<TextSelection> selection, const QUrl& endpoint, Clock& clock = Clock::system())
{
    const auto pack = PromptPack::load();
    if (!pack)
        return std::nullopt;
    auto client = std::make_shared<GeminiClient>(
        [] { return std::optional(SecretBytes::fromUtf16(QStringLiteral("test-key"))); });
    auto textModel = std::make_shared<GeminiTextModel>(
        client, endpoint, WritingToolsEngine::defaultModel, std::nullopt, [] { return true; });
    auto pasteboard = std::make_shared<QClipboardPasteboard>();
    auto inserter = std::make_shared<InsertionCoordinator>(InsertionCoordinator::Services {
        accessibility, workspace, pasteboard, std::make_shared<XTestKeySynthesizer>() });

    WritingToolsController::Services services;
    const qint32 ownPID = qint32(QCoreApplication::applicationPid());
    services.model.engine = std::make_shared<WritingToolsEngine>(*pack, textModel);
    services.model.ownPID = ownPID;
    services.landing.accessibility = accessibility;
    services.landing.workspace = workspace;
    services.landing.selection = selection;
    services.landing.pasteboard = pasteboard;
    services.landing.inserter = inserter;
    services.landing.clock = &clock;
    auto capture = std::make_shared<SelectionCapture>(accessibility, workspace, selection);
    services.capture = [capture, &clock](std::chrono::milliseconds budget) {
        return capture->capture(budget, clock);
    };
    services.ownPID = ownPID;
    return services;
}

} // namespace lumavert::test
