#pragma once

#include "app/meetings/MeetingPageActions.h"
#include "core/meetings/AudioImportController.h"
#include "core/meetings/MeetingStore.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>
#include <optional>

namespace lumavert {

class Clock;
class FileDialogs;
class ImportQueue;
class MediaSandbox;

// The doors of the meeting import: the open panels and one operation taking file paths, from
// a panel, a drop or files opened with the application. Refused files are named in one
// sentence, the rest are stored one after another and handed to the import queue; the result
// is shown where the user started. Sentences go out one at a time, each for its own 4 s.
class MeetingImport final : public QObject, public MeetingImportStarter
{
    Q_OBJECT
public:
    struct Services
    {
        Clock* clock = nullptr;
        std::shared_ptr<FileDialogs> dialogs;
        ImportQueue* queue = nullptr;
        MeetingStore store;
        std::shared_ptr<AudioImportController::MediaProbe> probe;
        // None: Word and RTF documents are not read.
        std::shared_ptr<MediaSandbox> sandbox;
    };

    static constexpr int messageSeconds = 4;

    explicit MeetingImport(Services services, QObject* parent = nullptr);
    ~MeetingImport() override;

    // Returns once the panel is closed and the chosen files are handed over.
    QCoro::Task<void> showOpenPanel(bool forTranscripts, bool toTranscribe, bool asMeeting);
    // Returns at once; the batch goes on in a task of its own.
    void open(const QStringList& paths, const std::optional<QString>& replyTarget,
        bool toTranscribe, bool asMeeting);
    // The batch `open` starts; awaited by tests.
    QCoro::Task<void> importFiles(
        QStringList paths, std::optional<QString> replyTarget, bool toTranscribe, bool asMeeting);

    // The sentence naming refused files; empty for none.
    static QString refusedSentence(const QStringList& refused);

    // MeetingImportStarter: the Meetings page's import menu.
    void importGranola() override;
    void importTranscripts() override;
    // The Meetings page's drops: transcribed as the page's own imports.
    void openFiles(const QStringList& paths) override;

    // The sentence shown now and those waiting, for tests.
    const std::deque<QString>& messages() const { return m_messages; }

signals:
    // Shown in the pill for `messageSeconds`.
    void messageShown(const QString& text);
    // The batch ended; the meetings list reads the store again.
    void meetingsImported();
    void meetingOpenRequested(const QUuid& meeting);
    // Empty: the page's list.
    void transcribeRequested(const QString& item);
    // With the application the user came from, when known.
    void voiceMessagesRequested(const QList<QUuid>& meetings, const QString& replyTarget);

private:
    void showMessage(const QString& text);
    QCoro::Task<void> paceMessages();

    Services m_services;
    std::deque<QString> m_messages;
    bool m_pacing = false;
};

} // namespace lumavert
