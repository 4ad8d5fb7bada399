#include "app/meetings/MeetingPageBridge.h"

#include "app/meetings/MeetingController.h"
#include "app/meetings/MeetingsPageModel.h"

#include <limits>

namespace lumavert {

ControllerPageActions::ControllerPageActions(MeetingController& controller)
    : m_controller(controller)
{
}

void ControllerPageActions::renameSpeaker(
    const QUuid& meeting, const QString& label, const QString& name)
{
    m_controller.renameSpeaker(meeting, label, name);
}

void ControllerPageActions::renameMeeting(const QUuid& meeting, const QString& title)
{
    m_controller.renameMeeting(meeting, title);
}

void ControllerPageActions::editTranscriptLine(
    const QUuid& meeting, qsizetype index, const QString& text)
{
    if (index < 0 || index > std::numeric_limits<int>::max())
        return;
    m_controller.editTranscriptLine(meeting, int(index), text);
}

void ControllerPageActions::deleteMeeting(const QUuid& meeting)
{
    m_controller.deleteMeeting(meeting);
}

void ControllerPageActions::rewriteNotes(
    const QUuid& meeting, const std::optional<QString>& language)
{
    m_controller.rewriteNotes(meeting, language);
}

void ControllerPageActions::processMeeting(const QUuid& meeting)
{
    m_controller.processMeeting(meeting);
}

void ControllerPageActions::startRecording()
{
    m_controller.start();
}

void ControllerPageActions::stopRecording()
{
    m_controller.stop();
}

namespace MeetingPageBridge {

void follow(MeetingsPageModel& page, MeetingController& controller)
{
    MeetingsPageModel* model = &page;
    MeetingController* source = &controller;
    const auto phase = [model, source] {
        model->setRecording(
            source->recording() ? std::optional(source->recordingSinceValue()) : std::nullopt);
    };
    const auto levels = [model, source] {
        model->setLevels(source->micLevel(), source->systemLevel(), source->capturingSystemAudio());
    };
    const auto error = [model, source] { model->setLastError(source->lastErrorText()); };
    const auto busy = [model, source] {
        model->setBusy(source->rewriting(), source->reviewing(), source->writingTopics());
    };
    const auto open = [model, source] {
        if (source->pendingOpen())
            model->takePendingOpen(*source->pendingOpen());
    };
    QObject::connect(source, &MeetingControlling::phaseChanged, model, phase);
    QObject::connect(source, &MeetingController::micLevelChanged, model, levels);
    QObject::connect(source, &MeetingController::systemLevelChanged, model, levels);
    QObject::connect(source, &MeetingController::capturingSystemAudioChanged, model, levels);
    QObject::connect(source, &MeetingController::lastErrorChanged, model, error);
    QObject::connect(source, &MeetingController::rewritingChanged, model, busy);
    QObject::connect(source, &MeetingController::reviewingChanged, model, busy);
    QObject::connect(source, &MeetingController::writingTopicsChanged, model, busy);
    QObject::connect(source, &MeetingController::pendingOpenChanged, model, open);
    phase();
    levels();
    error();
    busy();
    open();
}

} // namespace MeetingPageBridge
} // namespace lumavert
