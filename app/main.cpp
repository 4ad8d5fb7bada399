#include "app/dictation/DictationController.h"
#include "app/pill/StatusItemController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/TerminationSignals.h"
#include "app/shell/ThemeCrossfade.h"
#include "app/ui/LumavertThemeStore.h"
#include "app/ui/UiModule.h"
#include "app/writing/WritingToolsController.h"

#include <QApplication>
#include <QPointer>

namespace {

using lumavert::DictationPill;
using lumavert::StatusItemController;

StatusItemController::VisualState statusLook(DictationPill::StatusItem item)
{
    switch (item) {
    case DictationPill::StatusItem::recording:
        return StatusItemController::VisualState::listening;
    case DictationPill::StatusItem::working:
        return StatusItemController::VisualState::processing;
    case DictationPill::StatusItem::attention:
        return StatusItemController::VisualState::attention;
    case DictationPill::StatusItem::idle:
        break;
    }
    return StatusItemController::VisualState::idle;
}

} // namespace

int main(int argc, char* argv[])
{
    // Before the first window, or Qt Quick picks the far heavier OpenGL path.
    lumavert::UiModule::useSoftwareRenderer();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumavert"));
    QApplication::setDesktopFileName(QStringLiteral("ai.lumavert.mac"));
    // The application lives in the tray; closing a window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    lumavert::AppDelegate::Options options;
    lumavert::AppDelegate* shell = nullptr;
    lumavert::DictationController* dictation = nullptr;
    // The status item and the writing tools are made after the controller, so each hook looks
    // them up when it fires.
    options.makeDictationController = [&shell, &dictation] {
        auto controller = std::make_unique<lumavert::DictationController>();
        dictation = controller.get();
        const auto writingTools = [&shell] { return shell->writingTools(); };
        controller->onWritingToolsGesture = [writingTools] {
            if (auto* tools = writingTools())
                tools->toggle();
        };
        controller->onWritingToolsToggle = controller->onWritingToolsGesture;
        controller->onWritingToolsShortcut = [writingTools](const QString& name) {
            auto* tools = writingTools();
            if (!tools)
                return;
            if (name == QLatin1String("readScreenText"))
                tools->readScreenText();
            else
                tools->toggle();
        };
        controller->writingToolsTakeTalkKey = [writingTools] {
            auto* tools = writingTools();
            return tools && tools->beginVoiceInstruction();
        };
        controller->onVoiceInstruction = [writingTools](const QString& transcript) {
            if (auto* tools = writingTools())
                tools->finishVoiceInstruction(transcript);
        };
        controller->onStatusItem = [&shell](DictationPill::StatusItem item) {
            if (auto* status = shell->statusItem())
                status->setState(statusLook(item));
        };
        controller->onStatusChange = [&shell](const QString& line) {
            if (auto* status = shell->statusItem())
                status->setStatusLineText(line);
        };
        controller->onLevel = [&shell](float level) {
            if (auto* status = shell->statusItem())
                status->setLevel(level);
        };
        return controller;
    };
    lumavert::AppDelegate delegate(std::move(options));
    shell = &delegate;
    // Before any window or tray icon: a second launch only hands over what it was opened with.
    if (!delegate.applicationWillFinishLaunching(app.arguments().mid(1)))
        return 0;
    // The theme store reads the user's defaults, so it comes after the backends.
    lumavert::UiModule::installDesktopAppearance();
    auto& theme = lumavert::LumavertThemeStore::shared();
    theme.apply();
    lumavert::ThemeCrossfade::install(theme);
    // The session ending, or a service manager stopping the program, quits the ordinary way.
    lumavert::TerminationSignals terminationSignals([](int) { QCoreApplication::quit(); });
    delegate.applicationDidFinishLaunching();
    if (auto* tools = delegate.writingTools(); tools && dictation) {
        tools->startVoiceInstruction = [dictation] { return dictation->startVoiceInstruction(); };
        tools->cancelVoiceInstruction = [dictation] { dictation->cancelVoiceInstruction(); };
        // A landed result may be taken back from the pill like a dictation.
        tools->editUndo = [controller = QPointer<lumavert::DictationController>(dictation)]() {
            return controller ? &controller->editUndo() : nullptr;
        };
    }
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
        [&delegate] { delegate.applicationShouldTerminate(); });
    return app.exec();
}
