#include "core/history/SessionMeta.h"

#include "base/Log.h"
#include "core/foundation/FileLayout.h"
#include "core/history/JsonStrict.h"
#include "core/history/SessionMetaWriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <array>
#include <cmath>
#include <utility>

namespace lumavert {
namespace {

using Status = SessionMeta::Status;

constexpr std::array<std::pair<Status, const char*>, 12> statusNames { {
    { Status::recording, "recording" },
    { Status::recorded, "recorded" },
    { Status::transcribing, "transcribing" },
    { Status::inserted, "inserted" },
    { Status::copiedToClipboard, "copiedToClipboard" },
    { Status::awaitingChip, "awaitingChip" },
    { Status::heldSecure, "heldSecure" },
    { Status::queuedForRetry, "queuedForRetry" },
    { Status::recovered, "recovered" },
    { Status::silent, "silent" },
    { Status::cancelled, "cancelled" },
    { Status::failed, "failed" },
} };

std::optional<QJsonObject> localSilenceJson(
    const SessionMeta::LocalSilence& silence, const QUuid& id)
{
    // All five members are required on reading, so a verdict with a number JSON cannot hold is
    // left out whole rather than written half.
    if (!std::isfinite(silence.floorDB) || !std::isfinite(silence.bufferMs)) {
        qCWarning(Log::history()).noquote()
            << "SessionMeta: leaving out localSilence with a non-finite number for"
            << SessionMeta::idText(id);
        return std::nullopt;
    }
    QJsonObject object;
    object.insert(QStringLiteral("silent"), silence.silent);
    object.insert(QStringLiteral("floorDB"), silence.floorDB);
    object.insert(QStringLiteral("buffersAbove6dB"), silence.buffersAbove6dB);
    object.insert(QStringLiteral("buffersAbove12dB"), silence.buffersAbove12dB);
    object.insert(QStringLiteral("bufferMs"), silence.bufferMs);
    return object;
}

Json::Result<SessionMeta::LocalSilence> localSilenceFromJson(const QJsonObject& object)
{
    SessionMeta::LocalSilence silence;
    JsonStrict::Reader r(object);
    r.required(QStringLiteral("silent"), silence.silent);
    r.required(QStringLiteral("floorDB"), silence.floorDB);
    r.required(QStringLiteral("buffersAbove6dB"), silence.buffersAbove6dB);
    r.required(QStringLiteral("buffersAbove12dB"), silence.buffersAbove12dB);
    r.required(QStringLiteral("bufferMs"), silence.bufferMs);
    if (r.error)
        return tl::make_unexpected(*r.error);
    return silence;
}

} // namespace

bool SessionMeta::isUnfinished(Status status)
{
    return status == Status::recording || status == Status::recorded
        || status == Status::transcribing;
}

QString SessionMeta::toRaw(Status status)
{
    for (const auto& [value, name] : statusNames) {
        if (value == status)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<SessionMeta::Status> SessionMeta::statusFromRaw(const QString& raw)
{
    for (const auto& [value, name] : statusNames) {
        if (raw == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

QString SessionMeta::idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QJsonObject SessionMeta::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), idText(id));
    o.insert(QStringLiteral("startedAt"), Json::isoSeconds(startedAt));
    o.insert(QStringLiteral("status"), toRaw(status));
    Json::put(o, QStringLiteral("targetAppBundleID"), targetAppBundleID);
    Json::put(o, QStringLiteral("targetAppName"), targetAppName);
    Json::put(o, QStringLiteral("audioDurationSeconds"), audioDurationSeconds);
    QJsonArray gaps;
    for (double gap : gapMarkers) {
        if (std::isfinite(gap))
            gaps.append(gap);
        else
            qCWarning(Log::history()).noquote()
                << "SessionMeta: leaving out a non-finite gap marker for" << idText(id);
    }
    o.insert(QStringLiteral("gapMarkers"), gaps);
    Json::put(o, QStringLiteral("rawTranscript"), rawTranscript);
    Json::put(o, QStringLiteral("cleanedTranscript"), cleanedTranscript);
    Json::put(o, QStringLiteral("errorCode"), errorCode);
    Json::put(o, QStringLiteral("errorMessage"), errorMessage);
    Json::put(o, QStringLiteral("modelID"), modelID);
    Json::put(o, QStringLiteral("pipelineSeconds"), pipelineSeconds);
    Json::put(o, QStringLiteral("noiseFloorDBFS"), noiseFloorDBFS);
    Json::put(o, QStringLiteral("speechPeakDBFS"), speechPeakDBFS);
    Json::put(o, QStringLiteral("aiSource"), aiSource);
    Json::put(o, QStringLiteral("appliedRules"), appliedRules);
    if (localSilence)
        Json::put(o, QStringLiteral("localSilence"), localSilenceJson(*localSilence, id));
    Json::put(o, QStringLiteral("speechLikelihood"), speechLikelihood);
    Json::put(o, QStringLiteral("spokenTranscript"), spokenTranscript);
    Json::put(o, QStringLiteral("translatedTo"), translatedTo);
    Json::put(o, QStringLiteral("translation"), translation);
    Json::put(o, QStringLiteral("finishing"), finishing);
    Json::put(o, QStringLiteral("writingMode"), writingMode);
    Json::put(o, QStringLiteral("matchedStyle"), matchedStyle);
    Json::put(o, QStringLiteral("sanity"), sanity);
    if (sent)
        o.insert(QStringLiteral("sent"), sent->toJson());
    Json::put(o, QStringLiteral("purpose"), purpose);
    Json::put(o, QStringLiteral("onDeviceModel"), onDeviceModel);
    Json::put(o, QStringLiteral("droppedAudioBuffers"), droppedAudioBuffers);
    return o;
}

Json::Result<SessionMeta> SessionMeta::fromJson(const QJsonObject& o)
{
    auto idString = Json::requiredString(o, QStringLiteral("id"));
    if (!idString)
        return tl::make_unexpected(idString.error());
    const QUuid id = QUuid::fromString(*idString);
    if (id.isNull())
        return tl::make_unexpected(
            Json::Error { QStringLiteral("id"), QStringLiteral("not a UUID") });
    auto startedAt = Json::requiredDate(o, QStringLiteral("startedAt"));
    if (!startedAt)
        return tl::make_unexpected(startedAt.error());
    auto status
        = Json::strictEnum<Status>(o, QStringLiteral("status"), &SessionMeta::statusFromRaw);
    if (!status)
        return tl::make_unexpected(status.error());

    SessionMeta meta(id, *startedAt, *status);
    JsonStrict::Reader r(o);
    r.required(QStringLiteral("gapMarkers"), meta.gapMarkers);
    r.optional(QStringLiteral("targetAppBundleID"), meta.targetAppBundleID);
    r.optional(QStringLiteral("targetAppName"), meta.targetAppName);
    r.optional(QStringLiteral("audioDurationSeconds"), meta.audioDurationSeconds);
    r.optional(QStringLiteral("rawTranscript"), meta.rawTranscript);
    r.optional(QStringLiteral("cleanedTranscript"), meta.cleanedTranscript);
    r.optional(QStringLiteral("errorCode"), meta.errorCode);
    r.optional(QStringLiteral("errorMessage"), meta.errorMessage);
    r.optional(QStringLiteral("modelID"), meta.modelID);
    r.optional(QStringLiteral("pipelineSeconds"), meta.pipelineSeconds);
    r.optional(QStringLiteral("noiseFloorDBFS"), meta.noiseFloorDBFS);
    r.optional(QStringLiteral("speechPeakDBFS"), meta.speechPeakDBFS);
    r.optional(QStringLiteral("aiSource"), meta.aiSource);
    r.optional(QStringLiteral("appliedRules"), meta.appliedRules);
    r.optional(QStringLiteral("speechLikelihood"), meta.speechLikelihood);
    r.optional(QStringLiteral("spokenTranscript"), meta.spokenTranscript);
    r.optional(QStringLiteral("translatedTo"), meta.translatedTo);
    r.optional(QStringLiteral("translation"), meta.translation);
    r.optional(QStringLiteral("finishing"), meta.finishing);
    r.optional(QStringLiteral("writingMode"), meta.writingMode);
    r.optional(QStringLiteral("matchedStyle"), meta.matchedStyle);
    r.optional(QStringLiteral("sanity"), meta.sanity);
    r.optional(QStringLiteral("purpose"), meta.purpose);
    r.optional(QStringLiteral("onDeviceModel"), meta.onDeviceModel);
    r.optional(QStringLiteral("droppedAudioBuffers"), meta.droppedAudioBuffers);
    if (r.error)
        return tl::make_unexpected(*r.error);

    // Nested records decode strictly: a damaged one makes the whole record unreadable.
    if (!r.isAbsent(QStringLiteral("localSilence"))) {
        auto object = Json::requiredObject(o, QStringLiteral("localSilence"));
        if (!object)
            return tl::make_unexpected(object.error());
        auto silence = localSilenceFromJson(*object);
        if (!silence)
            return tl::make_unexpected(silence.error());
        meta.localSilence = *silence;
    }
    if (!r.isAbsent(QStringLiteral("sent"))) {
        auto object = Json::requiredObject(o, QStringLiteral("sent"));
        if (!object)
            return tl::make_unexpected(object.error());
        auto receipt = DictationReceipt::fromJson(*object);
        if (!receipt)
            return tl::make_unexpected(receipt.error());
        meta.sent = *receipt;
    }
    return meta;
}

QByteArray SessionMeta::encoded() const
{
    // QJsonObject keeps its keys sorted, so the file's members come out in sorted order.
    return QJsonDocument(toJson()).toJson(QJsonDocument::Indented);
}

std::optional<SessionMeta> SessionMeta::decoded(const QByteArray& bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    auto meta = fromJson(document.object());
    if (!meta)
        return std::nullopt;
    return *meta;
}

std::optional<SessionMeta> SessionMeta::read(const QString& sessionFolder)
{
    if (auto pending = SessionMetaWriter::shared().pending(sessionFolder))
        return pending;
    QFile file(FileLayout::metaJSON(sessionFolder));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decoded(file.readAll());
}

bool SessionMeta::write(const QString& sessionFolder) const
{
    return SessionMetaWriter::shared().writeNow(sessionFolder, *this);
}

bool SessionMeta::writeThenFlush(const QString& sessionFolder) const
{
    return SessionMetaWriter::shared().writeNow(
        sessionFolder, *this, SessionMetaWriter::Flush::afterwards);
}

void SessionMeta::flushSession(const QString& sessionFolder)
{
    SessionMetaWriter::shared().flushSession(sessionFolder);
}

void SessionMeta::writeInBackground(const QString& sessionFolder) const
{
    SessionMetaWriter::shared().submit(sessionFolder, *this);
}

void SessionMeta::discardPendingWrites(const QString& sessionFolder)
{
    SessionMetaWriter::shared().discard(sessionFolder);
}

} // namespace lumavert
