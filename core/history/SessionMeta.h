#pragma once

#include "base/Json.h"
#include "core/history/DictationReceipt.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace lumavert {

// The record of one session, kept as "meta.json" in its session folder. The folder is the
// truth; the history database only indexes these records.
struct SessionMeta
{
    enum class Status {
        recording,
        recorded,
        transcribing,
        inserted,
        copiedToClipboard,
        awaitingChip,
        heldSecure,
        queuedForRetry,
        recovered,
        silent,
        cancelled,
        failed,
    };

    struct LocalSilence
    {
        bool silent = false;
        double floorDB = 0;
        int buffersAbove6dB = 0;
        int buffersAbove12dB = 0;
        double bufferMs = 0;

        bool operator==(const LocalSilence&) const = default;
    };

    QUuid id;
    QDateTime startedAt;
    Status status = Status::recording;
    std::optional<QString> targetAppBundleID;
    std::optional<QString> targetAppName;
    std::optional<double> audioDurationSeconds;
    std::vector<double> gapMarkers;
    std::optional<QString> rawTranscript;
    std::optional<QString> cleanedTranscript;
    std::optional<QString> errorCode;
    std::optional<QString> errorMessage;
    std::optional<QString> modelID;
    std::optional<double> pipelineSeconds;
    std::optional<double> noiseFloorDBFS;
    std::optional<double> speechPeakDBFS;
    std::optional<QString> aiSource;
    std::optional<QStringList> appliedRules;
    std::optional<LocalSilence> localSilence;
    std::optional<double> speechLikelihood;
    std::optional<QString> spokenTranscript;
    std::optional<QString> translatedTo;
    std::optional<QString> translation;
    std::optional<QString> finishing;
    std::optional<QString> writingMode;
    std::optional<QString> matchedStyle;
    std::optional<QString> sanity;
    std::optional<DictationReceipt> sent;
    std::optional<QString> purpose;
    std::optional<QString> onDeviceModel;
    // Microphone buffers the capture lost; absent when none was lost.
    std::optional<int> droppedAudioBuffers;

    SessionMeta() = default;
    SessionMeta(const QUuid& id, const QDateTime& startedAt, Status status)
        : id(id)
        , startedAt(startedAt)
        , status(status)
    {
    }

    bool operator==(const SessionMeta&) const = default;

    // recording, recorded and transcribing: a session found in one of them after a restart was
    // interrupted.
    static bool isUnfinished(Status status);
    // The transcript came from on-device speech while offline, so the cloud has never heard the
    // recording: its audio stays, for a transcription once online.
    bool heardOnlyOnDevice() const { return onDeviceModel.has_value(); }

    static QString toRaw(Status status);
    static std::optional<Status> statusFromRaw(const QString& raw);

    // A number that is not finite cannot be written in JSON: it is left out (an optional number)
    // and logged, so that the rest of the record is still written.
    QJsonObject toJson() const;
    static Json::Result<SessionMeta> fromJson(const QJsonObject& object);

    // The file's bytes: pretty-printed, keys sorted.
    QByteArray encoded() const;
    static std::optional<SessionMeta> decoded(const QByteArray& bytes);

    // Reads "meta.json" of the session folder, or the record still on its way there; nothing
    // when missing or undecodable (not logged).
    static std::optional<SessionMeta> read(const QString& sessionFolder);
    // Replaces "meta.json" of the session folder atomically and flushes it to the disk before
    // it returns. A failure is logged and the old file stays; the return value is only for
    // callers that care. Records being written in the background see this one win.
    bool write(const QString& sessionFolder) const;
    // Replaces "meta.json" before it returns, so that a killed process leaves this record, and
    // flushes it to the disk off the calling thread: for a record the next step must not wait
    // on the disk for.
    bool writeThenFlush(const QString& sessionFolder) const;
    // Off the calling thread: the session's audio and record, as queued so far, to the disk.
    static void flushSession(const QString& sessionFolder);
    // The same from the session's own writer, off the calling thread: a step's several writes
    // become one, and only a new transcript and an end state wait for the disk. `read` sees the
    // record at once.
    void writeInBackground(const QString& sessionFolder) const;
    // Call before removing a session folder: what is still on its way there is dropped.
    static void discardPendingWrites(const QString& sessionFolder);

    // The stored form of an id: 36 characters, upper case, with hyphens.
    static QString idText(const QUuid& id);
};

} // namespace lumavert
