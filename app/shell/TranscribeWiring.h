#pragma once

#include "app/meetings/TranscriptPlayback.h"
#include "app/shell/ShellWiring.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace lumavert {

class AppServices;
class AskController;
class AskPanelController;
class Clock;
class DictationController;
class MeetingAskThreads;
class MeetingController;
class MeetingImport;
class MeetingKeptAudio;
class MeetingPageActions;
class PageCrossfade;
class PageKeptAudio;
class PreviousApp;
class TranscribeAudio;
class TranscribeFiles;
class TranscribeNavigator;
class TranscribePageModel;
class TranscriptExportFiles;
class VoiceEntries;
class VoiceMessageWiring;
class VoiceNoteOpenerOffer;
class WritingToolsController;

// The Transcribe page and what it shares with the Meetings page: the opener of the page, the
// kept copies of transcribed audio, the players, the theme's crossfade; and the received voice
// messages with their panel. Made at launch; the meeting controller is asked for when needed.
class TranscribeWiring final : public ShellWiring, public TranscriptPlaybackMaker
{
    Q_OBJECT

public:
    TranscribeWiring(AppServices& services, Clock& clock, QObject* parent = nullptr);
    ~TranscribeWiring() override;

    struct Voice
    {
        DictationController* dictation = nullptr;
        QPointer<VoiceEntries> voice;
        PreviousApp* previous = nullptr;
        AskPanelController* ask = nullptr;
        WritingToolsController* writingTools = nullptr;
    };
    // The voice-message controller and the Transcribe items' jobs, when there is a meeting
    // controller; after Ask and the tools. A dictation starting pauses every transcript player.
    void wireVoiceMessages(const Voice& voice);
    // Null before wireVoiceMessages, and without a meeting controller.
    VoiceMessageWiring* voiceMessages() const { return m_voiceMessages.get(); }
    // Takes the application the user is in now for the voice messages of files being opened;
    // empty without voice messages.
    QString keepReplyTarget();
    // A batch of voice messages the import made; without voice messages, on the page.
    void showVoiceMessages(const QList<QUuid>& meetings, const QString& replyKey);

    struct Meetings
    {
        MeetingImport* import = nullptr;
        MeetingPageActions* actions = nullptr;
        std::shared_ptr<MeetingAskThreads> asks;
        QPointer<AskController> ask;
    };
    // The transcribe section's page over the meeting store and the import.
    void addPage(QVariantMap& pages, const Meetings& meetings);

    // The opener of the page, made on first use; it opens the main window once there is one.
    TranscribeNavigator& navigator();
    // The application's kept copies of transcribed audio, made on first use.
    TranscribeAudio& audio();
    // A detail page's "Delete Audio…" over those copies.
    MeetingKeptAudio& detailKeptAudio();
    // When the theme's crossfade last ran, for the pages it makes again.
    const PageCrossfade& pageCrossfade();

    // A player for the meeting a page opens; made then, so that it finds the voice messages,
    // which are wired after the pages.
    std::unique_ptr<TranscriptPlayback> make(const QUuid& meeting) override;

private:
    MeetingController* meetings() const;
    // The offer to open received voice notes, shared by the page and the panel.
    std::shared_ptr<VoiceNoteOpenerOffer> voiceNoteOffer();

    AppServices& m_services;
    Clock& m_clock;
    std::unique_ptr<TranscribeNavigator> m_navigator;
    std::unique_ptr<PageCrossfade> m_pageCrossfade;
    std::shared_ptr<TranscribeAudio> m_audio;
    // Outlives the pages whose open meeting deletes its audio through it.
    std::unique_ptr<MeetingKeptAudio> m_detailKeptAudio;
    std::shared_ptr<VoiceNoteOpenerOffer> m_voiceNoteOffer;
    std::unique_ptr<VoiceMessageWiring> m_voiceMessages;
    std::unique_ptr<TranscribeFiles> m_files;
    std::unique_ptr<PageKeptAudio> m_pageKeptAudio;
    // A voice message's page exports through it.
    std::unique_ptr<TranscriptExportFiles> m_exports;
    std::unique_ptr<TranscribePageModel> m_page;
};

} // namespace lumavert
