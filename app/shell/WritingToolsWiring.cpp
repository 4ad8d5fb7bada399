#include "app/shell/WritingToolsWiring.h"

#include "app/dictation/DictationController.h"
#include "app/dictation/DictationShortcuts.h"
#include "app/dictation/LandingMemory.h"
#include "app/dictation/VoiceEntries.h"
#include "app/library/DraftEditorRegistry.h"
#include "app/library/DraftsModel.h"
#include "app/library/QuickDraftController.h"
#include "app/pill/StatusItemController.h"
#include "app/writing/WritingToolsController.h"
#include "app/writing/WritingToolsServices.h"
#include "app/writing/lens/LensEntry.h"
#include "app/writing/settings/TryItSandbox.h"
#include "core/foundation/NotificationCenter.h"

#include <QAction>

namespace lumavert {

WritingToolsWiring::WritingToolsWiring(Parts parts, QObject* parent)
    : ShellWiring(parent)
    , m_parts(std::move(parts))
{
    auto services = WritingToolsServices::installed(m_parts.keys);
    // The drafts polish with the writing tools' one engine.
    if (m_parts.drafts)
        m_parts.drafts->setWritingBackend(services.model.engine);
    m_controller = std::make_unique<WritingToolsController>(std::move(services));
    connect(
        m_controller.get(), &WritingToolsController::used, this, &WritingToolsServices::keepUse);
    connect(m_controller.get(), &WritingToolsController::noticeRequested, this,
        [this](const QString& notice) { emit noticeRequested(notice, std::nullopt, 2.5); });
    connect(m_controller.get(), &WritingToolsController::practiceResultAccepted, this,
        [](const CapturedSelection& selection, const QString& text) {
            if (selection.range)
                TryItSandbox::shared().replace(
                    selection.range->location, selection.range->length, text);
        });
    LensEntry::install(*m_controller);
    connect(m_controller.get(), &WritingToolsController::settingsRequested, this,
        [this] { emit mainRequested(MainSection::writingTools); });
    if (m_parts.dictation)
        wireDictation(*m_parts.dictation);
    if (m_parts.shortcuts)
        wireShortcuts(*m_parts.shortcuts);
    if (m_parts.statusItem)
        wireTray(*m_parts.statusItem);
}

WritingToolsWiring::~WritingToolsWiring() = default;

void WritingToolsWiring::wireDictation(DictationController& dictation)
{
    WritingToolsController* tools = m_controller.get();
    tools->startVoiceInstruction
        = [voice = m_parts.voice] { return voice && voice->startVoiceInstruction(); };
    if (m_parts.voice)
        connect(tools, &WritingToolsController::voiceInstructionCancelled, m_parts.voice,
            &VoiceEntries::cancelVoiceInstruction);
    // A landed result may be taken back from the pill like a dictation.
    tools->editUndo
        = [landings = m_parts.landings]() { return landings ? &landings->editUndo() : nullptr; };
    connect(&dictation, &DictationController::writingToolsGesture, tools,
        &WritingToolsController::toggle);
    connect(&dictation, &DictationController::writingToolsToggleRequested, tools,
        &WritingToolsController::toggle);
    if (m_parts.voice)
        connect(m_parts.voice, &VoiceEntries::voiceInstructionHeard, tools,
            &WritingToolsController::finishVoiceInstruction);
}

void WritingToolsWiring::wireShortcuts(DictationShortcuts& shortcuts)
{
    connect(&shortcuts, &DictationShortcuts::writingToolsShortcutPressed, m_controller.get(),
        [tools = m_controller.get(), editors = m_parts.draftEditors](const QString& name) {
            if (name == QLatin1String("readScreenText"))
                tools->readScreenText();
            else if (editors && editors->hasActiveEditor())
                // A draft editor takes typing: its own polish bar answers the shortcut.
                NotificationCenter::defaultCenter().post(QuickDraftController::focusPolish);
            else
                tools->toggle();
        });
}

void WritingToolsWiring::wireTray(StatusItemController& item)
{
    using Command = StatusItemController::Command;
    WritingToolsController* tools = m_controller.get();
    QAction* open = item.action(Command::openWritingTools);
    open->setVisible(true);
    connect(open, &QAction::triggered, tools, &WritingToolsController::toggle);
    QAction* read = item.action(Command::readScreenText);
    read->setVisible(true);
    connect(
        read, &QAction::triggered, tools, [tools] { tools->readScreenText(); },
        Qt::QueuedConnection);
}

} // namespace lumavert
