#include "app/shell/VoiceMessageWiring.h"

#include "app/ask/AskPanelController.h"
#include "app/dictation/DictationController.h"
#include "app/dictation/PreviousApp.h"
#include "app/dictation/VoiceEntries.h"
#include "app/meetings/MeetingController.h"
#include "app/meetings/MeetingControllerServices.h"
#include "app/transcribe/TranscribeWork.h"
#include "app/transcribe/VoiceMessageController.h"
#include "app/transcribe/VoiceMessagePanelController.h"
#include "app/transcribe/VoiceMessagePanelFeed.h"
#include "app/transcribe/VoiceMessagePanelModel.h"
#include "app/writing/WritingToolsController.h"
#include "core/input/InsertionCoordinator.h"
#include "platform/Workspace.h"

namespace lumavert {

class VoiceMessageWiring::Voice final : public VoiceMessageController::ReplyVoice
{
public:
    explicit Voice(QPointer<VoiceEntries> voice)
        : m_voice(std::move(voice))
    {
    }
    bool start(const std::optional<VoiceReplyTarget>& target) override
    {
        return m_voice
            && m_voice->startReplyVoice(target ? std::optional(target->app) : std::nullopt);
    }
    void stop() override
    {
        if (m_voice)
            m_voice->stopReplyVoice();
    }

private:
    QPointer<VoiceEntries> m_voice;
};

// The frontmost check reads the active window's process, as the target was taken from it.
VoiceMessageWiring::VoiceMessageWiring(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_voice(std::make_unique<Voice>(m_parts.voice))
{
    Clock& clock = *m_parts.clock;
    const auto clients = MeetingControllerServices::geminiClients(clock);

    VoiceMessageController::Services services;
    services.store = m_parts.meetings->store();
    services.notesClients = clients;
    services.languages = UserLanguages::system();
    services.player = VoiceNotePlayer::overMedia(nullptr);
    services.desktop
        = std::make_shared<WorkspaceReplyDesktop>(Workspace::current(), m_parts.insertion);
    services.meetings = m_parts.meetings;
    services.audio = m_parts.audio;
    services.clock = &clock;
    m_controller = std::make_unique<VoiceMessageController>(std::move(services));
    m_controller->setReplyVoice(m_voice.get());

    TranscribeWork::Services work;
    work.store = m_parts.meetings->store();
    work.notesClients = clients;
    work.languages = UserLanguages::system();
    m_work = std::make_unique<TranscribeWork>(std::move(work));

    VoiceMessageController* controller = m_controller.get();
    const QPointer<DictationController> dictation(m_parts.dictation);
    connect(controller, &VoiceMessageController::noticeRequested, this,
        [dictation](const QString& text) {
            if (dictation)
                dictation->showNotice(text, std::nullopt, 2.5);
        });
    const QPointer<WritingToolsController> tools(m_parts.writingTools);
    AskPanelController* ask = m_parts.ask;
    connect(controller, &VoiceMessageController::otherPanelsHideRequested, this, [ask, tools] {
        if (ask)
            ask->hide();
        if (tools)
            tools->close();
    });
    if (m_parts.dictation) {
        DictationCoordinator* coordinator = &m_parts.dictation->coordinator();
        connect(coordinator, &DictationCoordinator::stateChanged, controller,
            [controller, coordinator] {
                controller->dictationStateChanged(coordinator->state().kind());
            });
        connect(coordinator, &DictationCoordinator::replyAnswered, controller,
            &VoiceMessageController::finishReplyInstruction);
        connect(coordinator, &DictationCoordinator::partialTranscriptChanged, controller,
            [controller, coordinator] {
                if (coordinator->currentPurpose() == SessionPurpose::reply)
                    controller->hearReply(coordinator->partialTranscript());
            });
        controller->watchDictation();
    }

    m_panelModel = std::make_unique<VoiceMessagePanelModel>();
    m_panel = std::make_unique<VoiceMessagePanelController>(
        *m_panelModel, VoiceMessagePanelController::Desktop::live());
    VoiceMessagePanelFeed::Sources panelSources;
    panelSources.controller = controller;
    panelSources.queue = m_parts.queue;
    panelSources.meetings = m_parts.meetings;
    panelSources.languages = UserLanguages::system();
    panelSources.offer = m_parts.offer;
    m_panelFeed = std::make_unique<VoiceMessagePanelFeed>(std::move(panelSources), *m_panelModel);
    connect(m_panel.get(), &VoiceMessagePanelController::aboutToShow, m_panelFeed.get(),
        &VoiceMessagePanelFeed::decideOffer);
    controller->setPanel(m_panel.get());
}

VoiceMessageWiring::~VoiceMessageWiring() = default;

QString VoiceMessageWiring::keepReplyTarget()
{
    const auto target = m_parts.previous
        ? VoiceReplyTarget::from(*m_parts.previous, *Workspace::current())
        : std::nullopt;
    return target ? m_replyTargets.keep(*target) : QString();
}

void VoiceMessageWiring::show(const QList<QUuid>& ids, const QString& replyKey)
{
    std::optional<VoiceReplyTarget> target = m_replyTargets.take(replyKey);
    if (!target && m_parts.previous)
        target = VoiceReplyTarget::from(*m_parts.previous, *Workspace::current());
    m_controller->show(ids, target);
}

} // namespace lumavert
