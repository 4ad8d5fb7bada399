#pragma once

#include "app/transcribe/VoiceMessagePanelState.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>

namespace lumavert {

class ImportQueue;
class MeetingController;
class UserLanguages;
class VoiceMessageController;
class VoiceMessagePanelModel;

// Whether the panel offers to open voice notes with the app next time, and what its answers do.
class VoiceNoteOffer
{
public:
    virtual ~VoiceNoteOffer() = default;
    // Asked once, when the panel first shows.
    virtual bool shouldOffer() const = 0;
    // "No": not offered again.
    virtual void decline() = 0;
    // "Yes": becomes the default opener of voice notes (and records the offer); its result is
    // not shown.
    virtual QCoro::Task<void> accept() = 0;
};

// Keeps the panel's model at the voice-message controller's and the import queue's state, and
// hands the panel's controls back to the controller.
class VoiceMessagePanelFeed final : public QObject
{
    Q_OBJECT

public:
    struct Sources
    {
        // Required.
        VoiceMessageController* controller = nullptr;
        // None: no stages, every unready message reads "Transcribing…".
        ImportQueue* queue = nullptr;
        // None: a failed transcription's "Try again" only forgets the automatic start.
        MeetingController* meetings = nullptr;
        std::shared_ptr<UserLanguages> languages;
        // None: the offer never shows.
        std::shared_ptr<VoiceNoteOffer> offer;
    };

    VoiceMessagePanelFeed(
        Sources sources, VoiceMessagePanelModel& model, QObject* parent = nullptr);

    // Reads the offer's rule; the panel view computes it once, when it is first shown.
    void decideOffer();
    void refresh();

private:
    QCoro::Task<void> acceptOffer();

    Sources m_sources;
    VoiceMessagePanelModel& m_model;
    std::optional<bool> m_offerDefault;
};

} // namespace lumavert
