#pragma once

#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingStore.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class FileDialogs;
class MediaSandbox;

// Stops voice-message playback, so that only one kind of audio plays at a time.
class VoicePlaybackStop
{
public:
    virtual ~VoicePlaybackStop() = default;
    virtual void stopPlayback() = 0;
};

// Whether a file is media that plays and has at least one audio track.
class PlayableCheck
{
public:
    virtual ~PlayableCheck() = default;
    virtual bool hasPlayableAudio(const QString& path) = 0;
};

// Asks the sandboxed decoder, and remembers its answer while the file keeps its size and
// modification time: nothing of the file is parsed in our process.
class DecoderPlayableCheck final : public PlayableCheck
{
public:
    explicit DecoderPlayableCheck(std::shared_ptr<MediaSandbox> sandbox);
    bool hasPlayableAudio(const QString& path) override;

private:
    struct Answer
    {
        qint64 size = 0;
        QDateTime modified;
        bool playable = false;
    };
    std::shared_ptr<MediaSandbox> m_sandbox;
    QHash<QString, Answer> m_answers;
};

// The application's audio copies of transcription items: "audio.m4a" (the kept copy) and the
// raw tracks beside the record in the item's folder. Which file plays for an item, listing,
// deleting and saving the copies, and the purge over the whole list. Main thread; blocks while
// it touches the file system. Failures of the file system are swallowed.
class TranscribeAudio
{
public:
    static constexpr const char* keptCopyName = "audio.m4a";

    struct Services
    {
        MeetingStore store;
        // Where the import keeps its copies of received files.
        QString importsFolder;
        std::shared_ptr<PlayableCheck> playable;
        // None: no voice message can be playing.
        VoicePlaybackStop* voice = nullptr;
        std::shared_ptr<FileDialogs> dialogs;
    };

    explicit TranscribeAudio(Services services);
    // The voice messages' playback, made after this.
    void setVoicePlayback(VoicePlaybackStop* voice) { m_services.voice = voice; }

    const MeetingStore& store() const { return m_services.store; }

    // The kept copy, else the item's own file when it still plays; a file the import copied in
    // is refused unless `allowImportedCopy`.
    std::optional<QString> playableAudioURL(const Meeting& meeting, bool allowImportedCopy) const;
    QStringList keptAudioFiles(const Meeting& meeting) const;
    bool hasKeptAudio(const Meeting& meeting) const;
    // Only for a ready item that is not a meeting, read again from the store; the record keeps
    // its text and is marked `audioRemoved`.
    void deleteKeptAudio(const Meeting& meeting);
    // Asks where to save the kept copy and copies it there; the file there is replaced only
    // once the whole copy is written.
    QCoro::Task<> saveAudio(Meeting meeting);
    // Over `meetings` in order, as the meeting controller lists them.
    void purgeKeptAudio(const std::vector<Meeting>& meetings);
    int itemsWithKeptAudioCount(const std::vector<Meeting>& meetings) const;

    static bool isEligible(const Meeting& meeting);
    static bool isKeptAudioName(const QString& name);
    // By path components, after resolving links, so that "imports2" is not inside "imports".
    static bool isInside(const QString& path, const QString& folder);
    // Writes a copy of `source` at `target`, replacing it in one step; false when nothing was
    // replaced.
    static bool copyReplacing(const QString& source, const QString& target);

private:
    QString keptCopyPath(const Meeting& meeting) const;

    Services m_services;
};

} // namespace lumavert
