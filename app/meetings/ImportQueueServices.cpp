#include "app/meetings/ImportQueueServices.h"

#include "app/meetings/MeetingController.h"
#include "app/meetings/MeetingSpeakerWatcher.h"
#include "base/HandOver.h"
#include "core/meetings/MeetingNotesClient.h"
#include "platform/LanguageIdentifier.h"
#include "platform/MediaReader.h"
#include "platform/MediaSandbox.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <qcoro/qcorofuture.h>

namespace lumavert {
namespace {

class ControllerWork final : public ImportQueue::Work
{
public:
    ControllerWork(MeetingController& controller, Clock& clock)
        : m_controller(&controller)
        , m_store(controller.store())
        , m_clock(clock)
    {
    }

    MeetingStore store() const override { return m_store; }

    void send(const MeetingControlling::Event& event) override
    {
        if (m_controller)
            emit m_controller->happened(event);
    }

    QCoro::Task<void> writeNotes(QUuid meeting, std::vector<Meeting::Segment> transcript,
        std::optional<QString> language, bool background) override
    {
        if (!m_controller)
            co_return;
        auto writing
            = m_controller->writeNotes(meeting, std::move(transcript), language, background);
        co_await writing;
    }

    QCoro::Task<MeetingPipeline::Summary> finishParts(QUuid meeting, int count, int attempts,
        int parallel, QPointer<ImportQueue> progress) override
    {
        const std::optional<Meeting> record = m_store.load(meeting);
        if (!m_controller || !record)
            co_return MeetingPipeline::Summary(
                {}, MeetingNotesClient::Failure::of(MeetingNotesClient::Failure::Case::server));
        const std::shared_ptr<MeetingPipeline> pipeline = m_controller->pipeline(*record);
        // Queued to the progress, a turn later as before; heard only while this finish runs.
        QMetaObject::Connection started;
        if (progress)
            started = QObject::connect(
                pipeline.get(), &MeetingPipeline::pieceStarted, progress.data(),
                [progress, meeting](qint64 index) { progress->partStarted(meeting, int(index)); },
                Qt::QueuedConnection);
        auto finishing = pipeline->finish(count, attempts, parallel);
        MeetingPipeline::Summary summary = co_await finishing;
        QObject::disconnect(started);
        co_return summary;
    }

    void dropPipeline(const QUuid& meeting) override
    {
        if (m_controller)
            m_controller->dropPipeline(meeting);
    }

    QCoro::Task<std::vector<Meeting::Segment>> matchVoices(QUuid meeting) override
    {
        if (!m_controller)
            co_return MeetingTranscript::segments(m_store.loadPieces(meeting));
        std::shared_ptr<MeetingNotesClient> client = m_controller->makeNotesClient();
        auto matching
            = MeetingSpeakerWatcher::matchVoices(meeting, m_store, std::nullopt, *client, m_clock);
        co_return co_await matching;
    }

    QCoro::Task<std::vector<Meeting::Segment>> findNames(
        QUuid meeting, std::vector<Meeting::Segment> transcript) override
    {
        if (!m_controller)
            co_return transcript;
        std::shared_ptr<MeetingNotesClient> client = m_controller->makeNotesClient();
        auto finding = MeetingSpeakerWatcher::findNames(
            meeting, std::move(transcript), m_store, {}, *client, m_clock);
        co_return co_await finding;
    }

    std::optional<QString> detectLanguage(const QString& text) override
    {
        const std::shared_ptr<LanguageIdentifier> identifier = LanguageIdentifier::current();
        if (!identifier)
            return std::nullopt;
        return AudioImport::detectLanguage(text, *identifier);
    }

private:
    QPointer<MeetingController> m_controller;
    MeetingStore m_store;
    Clock& m_clock;
};

class SandboxDecoder final : public ImportQueue::Decoder
{
public:
    QCoro::Task<ImportQueue::DecodeResult> decode(
        QString source, QString folder, bool hasVideo, CancelToken cancel) override
    {
        (void)hasVideo;
        auto decoding = runInPool([source, folder, cancel]() -> ImportQueue::DecodeResult {
            const std::shared_ptr<MediaSandbox> sandbox = MediaSandbox::current();
            const std::shared_ptr<MediaReader> reader = MediaReader::current();
            if (!sandbox || !reader)
                return tl::unexpected(
                    AudioImport::Failure::unreadable(AudioImport::lowerExtension(source)));
            // The user's file may be reached through links; what they lead to must be a regular
            // file.
            QFile file;
            if (!MeetingStore::openRegularFile(file, QFileInfo(source).canonicalFilePath()))
                return tl::unexpected(
                    AudioImport::Failure::unreadable(AudioImport::lowerExtension(source)));
            // Every pass of the decode opens the same file again by its descriptor's name.
            const QString opened = QStringLiteral("/proc/self/fd/%1").arg(file.handle());
            auto decoded = AudioImport::decode(opened, folder, true, *sandbox, *reader, cancel);
            if (!decoded) {
                if (const auto* failure = std::get_if<AudioImport::Failure>(&decoded.error());
                    failure && failure->kind() == AudioImport::Failure::Case::unreadable)
                    return tl::unexpected(
                        AudioImport::Failure::unreadable(AudioImport::lowerExtension(source)));
            }
            return decoded;
        });
        co_return co_await decoding;
    }
};

} // namespace

std::shared_ptr<ImportQueue::Work> ImportQueueServices::controllerWork(
    MeetingController& controller, Clock& clock)
{
    return std::make_shared<ControllerWork>(controller, clock);
}

std::shared_ptr<ImportQueue::Decoder> ImportQueueServices::sandboxDecoder()
{
    return std::make_shared<SandboxDecoder>();
}

} // namespace lumavert
