#pragma once

#include "app/transcribe/VoiceReply.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <memory>

namespace lumavert {

class AskPanelController;
class Clock;
class DictationController;
class ImportQueue;
class InsertionCoordinator;
class MeetingController;
class PreviousApp;
class TranscribeAudio;
class TranscribeWork;
class VoiceEntries;
class VoiceMessageController;
class VoiceMessagePanelController;
class VoiceMessagePanelFeed;
class VoiceMessagePanelModel;
class VoiceNoteOffer;
class WritingToolsController;

// The voice-message controller and the Transcribe items' jobs, made once at start-up, and
// what they are wired to: the reply dictation, the pill's notices, the other panels, the
// chat a batch answers and the desktop a reply is pasted into. Main thread.
class VoiceMessageWiring final : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        // Required.
        MeetingController* meetings = nullptr;
        Clock* clock = nullptr;
        // None: no spoken reply and no notices.
        DictationController* dictation = nullptr;
        QPointer<VoiceEntries> voice;
        InsertionCoordinator* insertion = nullptr;
        PreviousApp* previous = nullptr;
        AskPanelController* ask = nullptr;
        WritingToolsController* writingTools = nullptr;
        // None: the panel's cards show no import stage.
        ImportQueue* queue = nullptr;
        // None: the kept copy plays, else the source file.
        const TranscribeAudio* audio = nullptr;
        // None: the panel never offers to open voice notes.
        std::shared_ptr<VoiceNoteOffer> offer;
    };

    explicit VoiceMessageWiring(Parts parts, QObject* parent = nullptr);
    ~VoiceMessageWiring() override;

    VoiceMessageController& controller() { return *m_controller; }
    TranscribeWork& work() { return *m_work; }
    VoiceMessagePanelController& panel() { return *m_panel; }

    // Takes the application the user is in now, for the voice messages of files being opened;
    // empty when there is none.
    QString keepReplyTarget();
    // A batch of voice messages the import made: answered in the application kept under
    // `replyKey`, else in the one the user came from.
    void show(const QList<QUuid>& ids, const QString& replyKey = QString());

private:
    class Voice;

    Parts m_parts;
    VoiceReplyTargets m_replyTargets;
    std::unique_ptr<Voice> m_voice;
    // The panel outlives the controller that holds it; its feed goes first.
    std::unique_ptr<VoiceMessagePanelModel> m_panelModel;
    std::unique_ptr<VoiceMessagePanelController> m_panel;
    std::unique_ptr<VoiceMessageController> m_controller;
    std::unique_ptr<TranscribeWork> m_work;
    std::unique_ptr<VoiceMessagePanelFeed> m_panelFeed;
};

} // namespace lumavert
