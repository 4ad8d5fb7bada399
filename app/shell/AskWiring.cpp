#include "app/shell/AskWiring.h"

#include "app/ask/AgentActing.h"
#include "app/ask/AgentController.h"
#include "app/ask/AskController.h"
#include "app/ask/AskPanelController.h"
#include "app/ask/AskPanelModel.h"
#include "app/ask/AskPanelWindows.h"
#include "app/ask/AskServices.h"
#include "app/ask/ReferenceFinder.h"
#include "app/ask/ReferenceHighlight.h"
#include "app/ask/ReferenceMarks.h"
#include "app/context/AccessibilityWaker.h"
#include "app/dictation/DictationController.h"
#include "app/dictation/DictationShortcuts.h"
#include "app/dictation/DraftAwareInserter.h"
#include "app/dictation/FocusedContext.h"
#include "app/dictation/PreviousApp.h"
#include "app/library/DraftsModel.h"
#include "app/pill/StatusItemController.h"
#include "app/shell/AppServices.h"
#include "app/shell/UrlCommands.h"
#include "app/writing/lens/TextShimmer.h"
#include "core/input/InsertionCoordinator.h"
#include "platform/AccessibilityReader.h"
#include "platform/DesktopAppearance.h"
#include "platform/Workspace.h"

#include <QAction>
#include <QDesktopServices>

namespace lumavert {

AskWiring::AskWiring(Parts parts, QObject* parent)
    : ShellWiring(parent)
    , m_parts(std::move(parts))
{
    AppServices& services = *m_parts.services;
    auto askServices = AskServices::installed(
        m_parts.dictation ? m_parts.dictation->historyStore() : nullptr, services.keys());
    askServices.previousApp = m_parts.previous;
    // The dictation's own road, so that an answer inserted after a dictation is spaced from it.
    if (auto insertion = services.sharedInsertionCoordinator())
        askServices.inserter = std::move(insertion);
    m_ask = std::make_unique<AskController>(std::move(askServices));
    connect(m_ask.get(), &AskController::noticeRequested, this,
        [this](const QString& notice) { emit noticeRequested(notice, std::nullopt, 2.5); });
    wirePanel();
    AskController* ask = m_ask.get();
    if (m_parts.drafts)
        connect(m_parts.drafts, &DraftsModel::askRequested, ask,
            [ask] { ask->openMine({ LocalAsk::Kind::draft }); });
    if (m_parts.statusItem) {
        QAction* askItem = m_parts.statusItem->action(StatusItemController::Command::openAskAI);
        connect(askItem, &QAction::triggered, ask, &AskController::startVoiceQuestion);
        askItem->setVisible(true);
    }
    if (m_parts.dictation)
        wireDictation(*m_parts.dictation);
}

AskWiring::~AskWiring() = default;

void AskWiring::wirePanel()
{
    auto windows = std::make_unique<AskPanelWindows>(m_parts.panelEngine);
    AskPanelWindows* maker = windows.get();
    m_panelWindows = maker;
    m_panel = std::make_shared<AskPanelController>(
        std::move(windows), *m_parts.clock, DesktopAppearance::current());
    m_panel->setConversation(m_ask.get());
    m_ask->setPanel(m_panel.get());
    m_panelModel = std::make_unique<AskPanelModel>(*m_ask, *m_panel);
    maker->setModel(m_panelModel.get());
    maker->setController(m_panel.get());
    connect(m_panelModel.get(), &AskPanelModel::browserRequested, this,
        [](const QUrl& url) { QDesktopServices::openUrl(url); });
    // This application's own links pass the URL commands' gates like any other link.
    connect(m_panelModel.get(), &AskPanelModel::urlCommandRequested, this,
        [commands = m_parts.urlCommands](const QUrl& url) {
            if (commands)
                commands->parseURLCommand(url.toString());
        });
    // Dictation goes into the panel's field while the user types there.
    if (DraftAwareInserter* inserter = m_parts.services->draftAwareInserter())
        inserter->addInAppField(m_panel);
    m_referenceHighlight = std::make_unique<ReferenceHighlight>(
        std::make_shared<ReferenceFinder>(), std::make_shared<ReferenceMarks>());
    connect(m_panel.get(), &AskPanelController::hiding, m_referenceHighlight.get(),
        &ReferenceHighlight::clear);
    if (AgentController* agent = m_parts.agent) {
        agent->setAsk(m_ask.get(), m_panel, m_panel);
        agent->setReferenceHighlight(m_referenceHighlight.get());
        agent->setShimmer(&TextShimmer::shared());
    }
}

void AskWiring::preparePanel()
{
    if (m_panelWindows)
        m_panelWindows->prepare();
}

bool AskWiring::isPanelPrepared() const
{
    return m_panelWindows && m_panelWindows->isPrepared();
}

void AskWiring::wireDictation(DictationController& dictation)
{
    AskController* ask = m_ask.get();
    const QPointer<DictationController> guarded(&dictation);
    connect(ask, &AskController::voiceQuestionRequested, &dictation, [guarded] {
        if (guarded)
            guarded->startHandsFree(SessionPurpose::ask);
    });
    connect(&dictation, &DictationController::askVoiceQuestionRequested, ask,
        &AskController::startVoiceQuestion);
    if (m_parts.shortcuts)
        connect(m_parts.shortcuts, &DictationShortcuts::askVoiceQuestionRequested, ask,
            &AskController::startVoiceQuestion);
    connect(&dictation, &DictationController::askQuestionHeard, ask, &AskController::askFromVoice);
    connect(
        &dictation, &DictationController::windowEscapePressed, ask, &AskController::escapePressed);
}

void AskWiring::wireAgent(
    AgentController& agent, DictationController& dictation, AppServices& services, Clock& clock)
{
    if (InsertionCoordinator* insertion = services.insertionCoordinator()) {
        FormFiller::Dependencies forms;
        forms.reader = AccessibilityReader::current();
        forms.workspace = Workspace::current();
        forms.keyEvents = services.keyEvents();
        forms.inserter = insertion;
        forms.paster = &insertion->paster();
        forms.waker = &AccessibilityWaker::shared();
        forms.clock = &clock;
        agent.setForms(std::make_shared<FormFillingAgent>(std::move(forms)));
    }
    DictationCoordinator* coordinator = &dictation.coordinator();
    connect(
        coordinator, &DictationCoordinator::agentStarted, &agent, &AgentController::agentStarted);
    connect(coordinator, &DictationCoordinator::agentKeysUp, &agent, &AgentController::agentKeysUp);
    connect(coordinator, &DictationCoordinator::agentWrote, &agent, &AgentController::agentWrote);
    connect(coordinator, &DictationCoordinator::agentEnded, &agent,
        &AgentController::discardScreenGrabs);
    connect(&agent, &AgentController::labelChanged, coordinator,
        [coordinator](const std::optional<QString>& label) { coordinator->setAgentLabel(label); });
    const QPointer<DictationController> guarded(&dictation);
    connect(&agent, &AgentController::progressChanged, &dictation,
        [guarded](const std::optional<double>& fraction) {
            if (guarded && guarded->options().pill)
                guarded->options().pill->setProgress(fraction);
        });
    connect(&agent, &AgentController::formStopped, &dictation, [guarded](const QString& text) {
        if (guarded)
            guarded->showNotice(text, std::nullopt, 10);
    });
    // The edit typed over the draft is undone from the draft's own place and text.
    connect(&agent, &AgentController::draftSelected, &dictation,
        [focused = std::weak_ptr(dictation.options().focusedContext)](const DraftSelection& draft) {
            if (const auto context = focused.lock())
                context->rememberSelection({ draft.element,
                    Accessibility::Range { int(draft.span.location), int(draft.span.length) },
                    draft.text });
        });
}

} // namespace lumavert
