#include "app/meetings/MeetingImport.h"

#include "app/meetings/ImportQueue.h"
#include "base/Log.h"
#include "core/foundation/FeatureChecklist.h"
#include "core/meetings/AudioImport.h"
#include "platform/Clock.h"
#include "platform/FileDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace lumavert {
namespace {

QStringList patternsOf(const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    patterns.sort();
    return patterns;
}

QStringList sorted(const QSet<QString>& set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

} // namespace

MeetingImport::MeetingImport(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

MeetingImport::~MeetingImport() = default;

QString MeetingImport::refusedSentence(const QStringList& refused)
{
    if (refused.isEmpty())
        return {};
    const QString first = QFileInfo(refused.front()).fileName();
    if (refused.size() == 1)
        return QStringLiteral("Lumavert can't open ") + first;
    const QString second = QFileInfo(refused.at(1)).fileName();
    return QStringLiteral("Lumavert can't open %1 of these files (%2, %3…)")
        .arg(refused.size())
        .arg(first, second);
}

QCoro::Task<void> MeetingImport::showOpenPanel(
    bool forTranscripts, bool toTranscribe, bool asMeeting)
{
    QPointer self(this);
    if (!m_services.dialogs)
        co_return;
    FileDialogs::OpenRequest request;
    request.title = forTranscripts ? QStringLiteral("Import a transcript")
                                   : QStringLiteral("Transcribe audio or video");
    request.message = forTranscripts
        ? QStringLiteral("Choose a transcript exported from Otter, Granola or another app: TXT, "
                         "SRT, VTT, Markdown or Word.")
        : QStringLiteral("Choose voice messages, recordings or videos. Lumavert transcribes them "
                         "on your Gemini key.");
    request.acceptLabel = forTranscripts ? QStringLiteral("Import") : QStringLiteral("Transcribe");
    request.multiple = true;
    // The portal puts its dialog over the window the user asked from, named the X11 way.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (const QWindow* window = QGuiApplication::focusWindow())
            request.parentWindow = quint64(window->winId());
    FileDialogs::Filter filter;
    if (forTranscripts) {
        filter.name = QStringLiteral("Transcripts");
        filter.patterns = patternsOf(sorted(AudioImport::transcriptExtensions()));
    } else {
        filter.name = QStringLiteral("Audio, video and transcripts");
        filter.patterns = patternsOf(sorted(AudioImport::audioExtensions()))
            + patternsOf(sorted(AudioImport::videoExtensions()))
            + patternsOf(sorted(AudioImport::transcriptExtensions()));
        filter.mimeTypes = { QStringLiteral("audio/*"), QStringLiteral("video/*") };
    }
    request.filters = { filter };
    auto asking = m_services.dialogs->openFiles(request);
    const QStringList chosen = co_await asking;
    if (!self || chosen.isEmpty())
        co_return;
    open(chosen, std::nullopt, toTranscribe, asMeeting);
}

void MeetingImport::open(const QStringList& paths, const std::optional<QString>& replyTarget,
    bool toTranscribe, bool asMeeting)
{
    QStringList importable;
    QStringList refused;
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir())
            continue;
        (AudioImportController::canImport(path) ? importable : refused) << path;
    }
    if (!importable.isEmpty())
        FeatureChecklist().markDone(FeatureChecklist::Item::meeting);
    if (!refused.isEmpty())
        showMessage(refusedSentence(refused));
    if (importable.isEmpty())
        return;
    importFiles(importable, replyTarget, toTranscribe, asMeeting);
}

QCoro::Task<void> MeetingImport::importFiles(
    QStringList paths, std::optional<QString> replyTarget, bool toTranscribe, bool asMeeting)
{
    QPointer self(this);
    QList<QUuid> voiceMessages;
    QList<QUuid> others;
    // Opened with the application, a transcript takes the road the Meetings page gives it: a
    // meeting of its own, opened there.
    const bool launched = !toTranscribe && !asMeeting;
    QList<QUuid> launchedTranscripts;
    const QDateTime now
        = m_services.clock ? m_services.clock->now() : QDateTime::currentDateTimeUtc();
    for (const QString& path : AudioImportController::batchOrder(paths)) {
        const auto notice = std::make_shared<QString>();
        const bool transcript
            = launched && AudioImport::fileKind(path) == AudioImport::FileKind::transcript;
        auto making = AudioImportController::makeMeeting(path, asMeeting || transcript,
            m_services.store, m_services.probe, m_services.sandbox.get(), now, notice);
        const AudioImportController::Made made = co_await making;
        if (!self)
            co_return;
        if (!made) {
            showMessage(made.error());
            continue;
        }
        if (!notice->isEmpty())
            showMessage(*notice);
        (transcript                                           ? launchedTranscripts
                : made->kind() == Meeting::Kind::voiceMessage ? voiceMessages
                                                              : others)
            << made->id;
        if (m_services.queue)
            m_services.queue->enqueue(made->id);
    }
    emit meetingsImported();
    if (asMeeting) {
        if (others.size() == 1)
            emit meetingOpenRequested(others.front());
        co_return;
    }
    if (toTranscribe) {
        const QList<QUuid> all = voiceMessages + others;
        if (!all.isEmpty())
            emit transcribeRequested(
                all.size() == 1 ? all.front().toString(QUuid::WithoutBraces) : QString());
        co_return;
    }
    if (launchedTranscripts.size() == 1)
        emit meetingOpenRequested(launchedTranscripts.front());
    if (!voiceMessages.isEmpty())
        emit voiceMessagesRequested(voiceMessages, replyTarget.value_or(QString()));
    if (!others.isEmpty())
        emit transcribeRequested(
            others.size() == 1 ? others.front().toString(QUuid::WithoutBraces) : QString());
}

void MeetingImport::importGranola()
{
    qCInfo(Log::ui()) << "meetings: the notes-app import comes with the library list";
}

void MeetingImport::importTranscripts()
{
    showOpenPanel(true, true, true);
}

void MeetingImport::openFiles(const QStringList& paths)
{
    open(paths, std::nullopt, true, false);
}

// --- Sentences, one at a time.

void MeetingImport::showMessage(const QString& text)
{
    m_messages.push_back(text);
    if (!m_pacing)
        paceMessages();
}

QCoro::Task<void> MeetingImport::paceMessages()
{
    QPointer self(this);
    m_pacing = true;
    while (!m_messages.empty()) {
        emit messageShown(m_messages.front());
        if (!m_services.clock)
            break;
        auto waiting = m_services.clock->sleep(std::chrono::seconds(messageSeconds));
        co_await waiting;
        if (!self)
            co_return;
        m_messages.pop_front();
    }
    if (!m_services.clock)
        m_messages.clear();
    m_pacing = false;
}

} // namespace lumavert
