#include "app/transcribe/VoiceMessagePanelFeed.h"

#include "app/meetings/ImportQueue.h"
#include "app/meetings/MeetingController.h"
#include "app/transcribe/UserLanguages.h"
#include "app/transcribe/VoiceMessageController.h"
#include "app/transcribe/VoiceMessagePanelModel.h"
#include "base/Log.h"
#include "core/meetings/LanguageTags.h"

namespace lumavert {

namespace {

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

PanelWork panelWork(const VoiceMessageController::Work& work)
{
    using Case = VoiceMessageController::WorkCase;
    switch (work.kind) {
    case Case::done:
        return { PanelWork::Case::done, work.text };
    case Case::failed:
        return { PanelWork::Case::failed, work.text };
    case Case::working:
        return { PanelWork::Case::working, {} };
    case Case::idle:
        break;
    }
    return {};
}

PanelReply panelReply(const VoiceMessageController::ReplyState& reply)
{
    using Case = VoiceMessageController::ReplyCase;
    switch (reply.kind) {
    case Case::done:
        return { PanelReply::Case::done, reply.text };
    case Case::failed:
        return { PanelReply::Case::failed, reply.text };
    case Case::listening:
        return { PanelReply::Case::listening, reply.text };
    case Case::writing:
        return { PanelReply::Case::writing, {} };
    case Case::idle:
        break;
    }
    return {};
}

} // namespace

VoiceMessagePanelFeed::VoiceMessagePanelFeed(
    Sources sources, VoiceMessagePanelModel& model, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_model(model)
{
    VoiceMessageController* controller = m_sources.controller;
    for (const auto changed :
        { &VoiceMessageController::messagesChanged, &VoiceMessageController::translationsChanged,
            &VoiceMessageController::translationTargetChanged,
            &VoiceMessageController::showingTranslationChanged,
            &VoiceMessageController::summaryChanged,
            &VoiceMessageController::replyInstructionChanged, &VoiceMessageController::replyChanged,
            &VoiceMessageController::replyLanguageChanged, &VoiceMessageController::playingChanged,
            &VoiceMessageController::replyTargetChanged })
        connect(controller, changed, this, &VoiceMessagePanelFeed::refresh);
    if (m_sources.queue)
        connect(
            m_sources.queue, &ImportQueue::stagesChanged, this, &VoiceMessagePanelFeed::refresh);

    connect(&model, &VoiceMessagePanelModel::playRequested, controller,
        [controller](const QUuid& id) { controller->play(id); });
    connect(&model, &VoiceMessagePanelModel::translateRequested, controller,
        [controller](const std::optional<QUuid>& id, const std::optional<QString>& tag) {
            controller->translate(id, tag);
        });
    connect(&model, &VoiceMessagePanelModel::showingTranslationToggled, controller,
        [controller] { controller->setShowingTranslation(!controller->showingTranslation()); });
    connect(&model, &VoiceMessagePanelModel::summarizeRequested, controller,
        &VoiceMessageController::summarize);
    connect(&model, &VoiceMessagePanelModel::replyLanguageChosen, controller,
        [controller](const std::optional<QString>& tag) { controller->setReplyLanguage(tag); });
    const QPointer<MeetingController> meetings(m_sources.meetings);
    connect(&model, &VoiceMessagePanelModel::transcriptionRetryRequested, controller,
        [controller, meetings](const QUuid& id) {
            if (meetings)
                meetings->processMeeting(id);
            controller->forgetAutoStart(idText(id));
        });
    connect(&model, &VoiceMessagePanelModel::openInTranscribeRequested, controller,
        [controller](const std::optional<QUuid>& id) {
            controller->openInTranscribe(id ? idText(*id) : QString());
        });
    connect(&model, &VoiceMessagePanelModel::replyVoiceToggled, controller,
        &VoiceMessageController::toggleReplyVoice);
    connect(&model, &VoiceMessagePanelModel::instructionEdited, controller,
        &VoiceMessageController::setReplyInstruction);
    connect(&model, &VoiceMessagePanelModel::writeReplyRequested, controller,
        &VoiceMessageController::writeReply);
    connect(&model, &VoiceMessagePanelModel::pasteRequested, controller,
        [controller](const QString& text) { controller->paste(text); });
    connect(&model, &VoiceMessagePanelModel::replyChangeRequested, controller,
        &VoiceMessageController::changeReply);
    connect(&model, &VoiceMessagePanelModel::closeRequested, controller,
        &VoiceMessageController::close);
    connect(&model, &VoiceMessagePanelModel::noticeRequested, controller,
        &VoiceMessageController::noticeRequested);
    connect(&model, &VoiceMessagePanelModel::offerDeclined, this, [this] {
        if (m_sources.offer)
            m_sources.offer->decline();
        m_offerDefault = false;
        refresh();
    });
    connect(&model, &VoiceMessagePanelModel::offerAccepted, this, [this] { acceptOffer(); });
    refresh();
}

void VoiceMessagePanelFeed::decideOffer()
{
    if (m_offerDefault)
        return;
    m_offerDefault = m_sources.offer && m_sources.offer->shouldOffer();
    refresh();
}

QCoro::Task<void> VoiceMessagePanelFeed::acceptOffer()
{
    const QPointer<VoiceMessagePanelFeed> self(this);
    if (auto offer = m_sources.offer) {
        try {
            co_await offer->accept();
        } catch (const std::exception& error) {
            qCWarning(Log::session())
                << "voice messages: the default opener failed:" << error.what();
        }
    }
    if (!self)
        co_return;
    m_offerDefault = false;
    refresh();
}

void VoiceMessagePanelFeed::refresh()
{
    const VoiceMessageController& controller = *m_sources.controller;
    VoiceMessagePanelState state;
    state.suggestedLanguages
        = m_sources.languages ? m_sources.languages->suggested() : QStringList();
    for (const Meeting& meeting : controller.messages()) {
        state.messages.push_back({ meeting, meeting.messageText(),
            LanguageTags::defaultTarget(meeting.spokenLanguage, state.suggestedLanguages) });
    }
    if (m_sources.queue)
        state.stages = m_sources.queue->stages();
    state.playing = controller.playing();
    state.showingTranslation = controller.showingTranslation();
    for (auto it = controller.translations().constBegin();
         it != controller.translations().constEnd(); ++it)
        state.translations.insert(it.key(), panelWork(it.value()));
    state.translationTarget = controller.translationTarget();
    state.summary = panelWork(controller.summary());
    state.replyInstruction = controller.replyInstruction();
    state.reply = panelReply(controller.reply());
    state.replyLanguage = controller.resolvedReplyLanguage();
    state.replyTargetName = controller.replyTargetName();
    if (const auto icon = controller.replyTargetIcon(); icon && !icon->isEmpty())
        state.replyTargetIcon = QStringLiteral("image://lumavert-appicon/") + *icon;
    state.offerDefault = m_offerDefault.value_or(false);
    m_model.setState(state);
}

} // namespace lumavert
