#include "app/shell/TranscribeWiring.h"

#include "app/ask/AskController.h"
#include "app/dictation/DictationController.h"
#include "app/meetings/ImportQueue.h"
#include "app/meetings/MeetingAskModel.h"
#include "app/meetings/MeetingController.h"
#include "app/meetings/MeetingImport.h"
#include "app/shell/AppServices.h"
#include "app/shell/ThemeCrossfade.h"
#include "app/shell/VoiceMessageWiring.h"
#include "app/shell/WidgetFileDialogs.h"
#include "app/transcribe/TranscribeImportFiles.h"
#include "app/transcribe/TranscribeNavigator.h"
#include "app/transcribe/TranscribeOffers.h"
#include "app/transcribe/TranscribePageModel.h"
#include "app/transcribe/TranscriptExportFiles.h"
#include "app/transcribe/TranscriptPlayer.h"
#include "app/transcribe/VoiceMessageController.h"
#include "app/transcribe/qml/TranscribeModule.h"
#include "base/HandOver.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/meetings/MeetingStore.h"
#include "platform/MediaPlayer.h"
#include "platform/MediaSandbox.h"
#include "platform/UserDefaults.h"
#include "platform/linux/DBusFileManager.h"
#include "platform/linux/PortalFileDialogs.h"

namespace lumavert {
namespace {

class ShellCrossfade final : public TranscribeCrossfade
{
public:
    QDateTime lastStart() const override { return ThemeCrossfade::lastRunAt(); }
};

} // namespace

TranscribeWiring::TranscribeWiring(AppServices& services, Clock& clock, QObject* parent)
    : ShellWiring(parent)
    , m_services(services)
    , m_clock(clock)
{
}

TranscribeWiring::~TranscribeWiring() = default;

MeetingController* TranscribeWiring::meetings() const
{
    return m_services.meetingController();
}

TranscribeNavigator& TranscribeWiring::navigator()
{
    if (m_navigator)
        return *m_navigator;
    m_navigator = std::make_unique<TranscribeNavigator>();
    connect(m_navigator.get(), &TranscribeNavigator::windowRequested, this,
        [this] { emit mainRequested(MainSection::transcribe); });
    return *m_navigator;
}

TranscribeAudio& TranscribeWiring::audio()
{
    if (!m_audio) {
        MeetingController* controller = meetings();
        TranscribeAudio::Services services;
        services.store
            = controller ? controller->store() : MeetingStore(MeetingStore::defaultRoot());
        services.importsFolder = ImportQueue::importsFolder();
        services.playable = std::make_shared<DecoderPlayableCheck>(MediaSandbox::current());
        services.dialogs
            = std::make_shared<PortalFileDialogs>(std::make_shared<WidgetFileDialogs>());
        m_audio = std::make_shared<TranscribeAudio>(std::move(services));
    }
    return *m_audio;
}

MeetingKeptAudio& TranscribeWiring::detailKeptAudio()
{
    if (!m_detailKeptAudio)
        m_detailKeptAudio = std::make_unique<DetailKeptAudio>(audio());
    return *m_detailKeptAudio;
}

const PageCrossfade& TranscribeWiring::pageCrossfade()
{
    if (!m_pageCrossfade)
        m_pageCrossfade = std::make_unique<ShellCrossfade>();
    return *m_pageCrossfade;
}

std::shared_ptr<VoiceNoteOpenerOffer> TranscribeWiring::voiceNoteOffer()
{
    if (!m_voiceNoteOffer)
        m_voiceNoteOffer = std::make_shared<VoiceNoteOpenerOffer>();
    return m_voiceNoteOffer;
}

std::unique_ptr<TranscriptPlayback> TranscribeWiring::make(const QUuid& meeting)
{
    audio();
    return std::make_unique<TranscriptPlayer>(meeting,
        TranscriptPlayer::Services { m_audio, meetings(),
            m_voiceMessages ? &m_voiceMessages->controller() : nullptr, MediaPlayer::current() });
}

void TranscribeWiring::wireVoiceMessages(const Voice& voice)
{
    if (voice.dictation) {
        DictationCoordinator* coordinator = &voice.dictation->coordinator();
        connect(coordinator, &DictationCoordinator::stateChanged, this, [coordinator] {
            if (coordinator->state().kind() == DictationState::Kind::warming)
                NotificationCenter::defaultCenter().post(
                    QString::fromLatin1(TranscriptPlayer::shouldStopNotification));
        });
    }
    MeetingController* controller = meetings();
    if (!controller)
        return;
    VoiceMessageWiring::Parts parts;
    parts.meetings = controller;
    parts.clock = &m_clock;
    parts.dictation = voice.dictation;
    parts.voice = voice.voice;
    parts.insertion = m_services.insertionCoordinator();
    parts.previous = voice.previous;
    parts.ask = voice.ask;
    parts.writingTools = voice.writingTools;
    parts.queue = m_services.importQueue();
    parts.audio = &audio();
    parts.offer = voiceNoteOffer();
    m_voiceMessages = std::make_unique<VoiceMessageWiring>(std::move(parts));
    audio().setVoicePlayback(&m_voiceMessages->controller());
    connect(&m_voiceMessages->controller(), &VoiceMessageController::transcribeRequested, this,
        [this](const QString& item) { navigator().openText(item); });
}

QString TranscribeWiring::keepReplyTarget()
{
    return m_voiceMessages ? m_voiceMessages->keepReplyTarget() : QString();
}

void TranscribeWiring::showVoiceMessages(const QList<QUuid>& meetings, const QString& replyKey)
{
    if (m_voiceMessages)
        m_voiceMessages->show(meetings, replyKey);
    else
        navigator().open(meetings.size() == 1 ? std::optional(meetings.front()) : std::nullopt);
}

void TranscribeWiring::addPage(QVariantMap& pages, const Meetings& meetings)
{
    MeetingController* controller = this->meetings();
    auto store = std::make_shared<MeetingStore>(
        controller ? controller->store().root() : MeetingStore::defaultRoot());
    m_files = std::make_unique<TranscribeImportFiles>(meetings.import);
    TranscribePageModel::Services services;
    services.store = store;
    services.actions = meetings.actions;
    services.imports = m_services.importQueue();
    services.navigator = &navigator();
    services.clock = &m_clock;
    services.files = m_files.get();
    services.crossfade = &pageCrossfade();
    m_pageKeptAudio = std::make_unique<PageKeptAudio>(audio());
    services.keptAudio = m_pageKeptAudio.get();
    services.opener = voiceNoteOffer().get();
    services.player.audio = m_audio;
    services.player.meetings = controller;
    services.player.voice = m_voiceMessages ? &m_voiceMessages->controller() : nullptr;
    services.player.media = MediaPlayer::current();
    services.detail.defaults = UserDefaults::standard();
    services.detail.dialogs
        = std::make_shared<PortalFileDialogs>(std::make_shared<WidgetFileDialogs>());
    services.detail.userName = SettingsStore().userName();
    services.detail.notes = m_services.myNotes();
    services.detail.asks = { meetings.asks, MeetingAskAnswering::gemini(), &m_clock };
    services.detail.files = std::make_shared<DBusFileManager>();
    services.detail.keptAudio = &detailKeptAudio();
    services.work = m_voiceMessages ? &m_voiceMessages->work() : nullptr;
    m_exports = std::make_unique<TranscriptExportFiles>(services.detail.dialogs, store);
    services.exports = m_exports.get();
    m_page = std::make_unique<TranscribePageModel>(std::move(services));
    TranscribePageModel* model = m_page.get();
    NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(MeetingStore::meetingsDidChange),
        [model](const QVariant& object) {
            const QUuid id = object.canConvert<QUuid>() ? object.value<QUuid>() : QUuid();
            postTo(model, [model, id] { model->meetingChanged(id); });
        },
        model);
    connect(model, &TranscribePageModel::askRequested, this,
        [ask = meetings.ask](const QString& question) {
            if (!ask)
                return;
            ask->openMine({ LocalAsk::Kind::transcription });
            ask->ask(question, std::optional<QString>());
        });
    pages.insert(MainSections::rawValue(MainSection::transcribe),
        QVariantMap {
            { QStringLiteral("source"), QString::fromLatin1(TranscribeModule::transcribePageUrl) },
            { QStringLiteral("properties"),
                QVariantMap {
                    { QStringLiteral("model"), QVariant::fromValue<QObject*>(model) } } } });
}

} // namespace lumavert
