#include "app/writing/WritingToolsServices.h"

#include "app/context/PointerText.h"
#include "app/context/SkillLibrary.h"
#include "app/context/WindowText.h"
#include "app/writing/SelectionCapture.h"
#include "app/writing/lens/TextLens.h"
#include "app/writing/settings/TryItSandbox.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "core/cloud/GeminiClient.h"
#include "core/finishing/PromptPack.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/SettingsStore.h"
#include "core/input/InsertionCoordinator.h"
#include "core/insights/WritingToolsLog.h"
#include "core/writing/GeminiTextModel.h"
#include "core/writing/WritingToolsEngine.h"
#include "platform/Accessibility.h"
#include "platform/AccessibilityReader.h"
#include "platform/KeySynthesizer.h"
#include "platform/Pasteboard.h"
#include "platform/TextSelection.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QLocale>

#include <qcoro/qcorofuture.h>

namespace lumavert::WritingToolsServices {

WritingToolsController::Services installed(std::shared_ptr<KeySynthesizer> keys)
{
    WritingToolsController::Services services;
    const qint32 ownPID = qint32(QCoreApplication::applicationPid());
    const auto hasKey = [] { return KeychainStore::apiKey().has_value(); };
    auto client = std::make_shared<GeminiClient>([] { return KeychainStore::apiKey(); });
    if (const auto pack = PromptPack::load()) {
        auto model
            = std::make_shared<GeminiTextModel>(client, SettingsStore().geminiConfig().endpoint,
                WritingToolsEngine::defaultModel, std::nullopt, hasKey);
        services.model.engine = std::make_shared<WritingToolsEngine>(*pack, std::move(model));
    } else {
        qCWarning(Log::session()) << "writing tools: the prompt pack did not load";
    }
    services.model.hasGeminiKey = hasKey;
    // The reader's own time-out ends a reading the model no longer waits for.
    services.model.readWithGemini = [reader = TextLens::geminiReader(client)](QByteArray png,
                                        CancelToken) { return reader(std::move(png)); };
    services.model.preferredLanguages = [] { return QLocale::system().uiLanguages(); };
    services.model.ownPID = ownPID;
    services.model.windowText = [](qint32 pid, int limit) -> QCoro::Task<QString> {
        // The walk blocks on other applications; named, not a temporary inside the co_await.
        QFuture<QString> reading
            = runInPool([pid, limit] { return WindowText().read(pid, limit); });
        co_return co_await reading;
    };
    services.model.skills = [](std::optional<qint32> pid, std::optional<QString> bundleID,
                                QString option) {
        return SkillLibrary::loadSkills(pid, std::move(bundleID), std::nullopt, std::move(option));
    };

    const auto accessibility = Accessibility::current();
    const auto workspace = Workspace::current();
    const auto selection = TextSelection::current();
    const auto pasteboard = Pasteboard::current();
    services.landing.accessibility = accessibility;
    services.landing.workspace = workspace;
    services.landing.selection = selection;
    services.landing.pasteboard = pasteboard;
    // Where accessibility shows no selection, a copy may still find one.
    auto capture = std::make_shared<SelectionCapture>(
        accessibility, workspace, selection, SelectionCapture::Copying { pasteboard, keys });
    services.landing.inserter = std::make_shared<InsertionCoordinator>(
        InsertionCoordinator::Services { accessibility, workspace, pasteboard, std::move(keys) });
    services.capture = [capture](std::chrono::milliseconds budget) {
        return capture->capture(budget, Clock::system());
    };
    // One reader and its worker for the life of the services.
    PointerText::Dependencies pointerDependencies;
    pointerDependencies.accessibility = accessibility;
    pointerDependencies.reader = AccessibilityReader::current();
    pointerDependencies.selection = selection;
    pointerDependencies.workspace = workspace;
    auto pointerText = std::make_shared<PointerText>(std::move(pointerDependencies));
    services.pointer = [pointerText](double budget) { return pointerText->current(budget); };
    services.ownPID = ownPID;
    services.practice = [ownPID]() -> std::optional<CapturedSelection> {
        const TryItSandbox& sandbox = TryItSandbox::shared();
        if (!sandbox.isFront())
            return std::nullopt;
        const auto practice = sandbox.selection();
        if (!practice)
            return std::nullopt;
        CapturedSelection selection;
        selection.text = practice->text;
        selection.appPID = ownPID;
        selection.range = Accessibility::Range { practice->start, practice->length };
        selection.editable = true;
        selection.practice = true;
        return selection;
    };
    return services;
}

void keepUse(const WritingToolsUse& use)
{
    (void)runInPool([log = WritingToolsLog::inDataRoot(), use] { log.append(use); });
}

} // namespace lumavert::WritingToolsServices
