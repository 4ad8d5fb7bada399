#include "core/history/DictationRecord.h"

#include "core/history/JsonStrict.h"

#include <QDir>

namespace lumavert {

DictationRecord::DictationRecord(const SessionMeta& meta, const QString& folder)
    : id(SessionMeta::idText(meta.id))
    , folder(folder)
    , startedAt(meta.startedAt)
    , status(SessionMeta::toRaw(meta.status))
    , targetAppName(meta.targetAppName)
    , targetAppBundleID(meta.targetAppBundleID)
    , durationSeconds(meta.audioDurationSeconds)
    , rawTranscript(meta.rawTranscript)
    , cleanedTranscript(meta.cleanedTranscript)
    , errorCode(meta.errorCode)
    , errorMessage(meta.errorMessage)
    , pipelineSeconds(meta.pipelineSeconds)
    , onDeviceModel(meta.onDeviceModel)
{
}

QString DictationRecord::text() const
{
    if (cleanedTranscript)
        return *cleanedTranscript;
    if (rawTranscript)
        return *rawTranscript;
    return QString();
}

QString DictationRecord::folderURL() const
{
    return QDir::cleanPath(folder);
}

QJsonObject DictationRecord::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("folder"), folder);
    object.insert(QStringLiteral("startedAt"), startedAt.toUTC().toString(Qt::ISODateWithMs));
    object.insert(QStringLiteral("status"), status);
    Json::put(object, QStringLiteral("targetAppName"), targetAppName);
    Json::put(object, QStringLiteral("targetAppBundleID"), targetAppBundleID);
    Json::put(object, QStringLiteral("durationSeconds"), durationSeconds);
    Json::put(object, QStringLiteral("rawTranscript"), rawTranscript);
    Json::put(object, QStringLiteral("cleanedTranscript"), cleanedTranscript);
    Json::put(object, QStringLiteral("errorCode"), errorCode);
    Json::put(object, QStringLiteral("errorMessage"), errorMessage);
    Json::put(object, QStringLiteral("pipelineSeconds"), pipelineSeconds);
    Json::put(object, QStringLiteral("onDeviceModel"), onDeviceModel);
    return object;
}

Json::Result<DictationRecord> DictationRecord::fromJson(const QJsonObject& object)
{
    DictationRecord record;
    auto started = Json::requiredDate(object, QStringLiteral("startedAt"));
    if (!started)
        return tl::make_unexpected(started.error());
    record.startedAt = *started;

    JsonStrict::Reader reader(object);
    reader.required(QStringLiteral("id"), record.id);
    reader.required(QStringLiteral("folder"), record.folder);
    reader.required(QStringLiteral("status"), record.status);
    reader.optional(QStringLiteral("targetAppName"), record.targetAppName);
    reader.optional(QStringLiteral("targetAppBundleID"), record.targetAppBundleID);
    reader.optional(QStringLiteral("durationSeconds"), record.durationSeconds);
    reader.optional(QStringLiteral("rawTranscript"), record.rawTranscript);
    reader.optional(QStringLiteral("cleanedTranscript"), record.cleanedTranscript);
    reader.optional(QStringLiteral("errorCode"), record.errorCode);
    reader.optional(QStringLiteral("errorMessage"), record.errorMessage);
    reader.optional(QStringLiteral("pipelineSeconds"), record.pipelineSeconds);
    reader.optional(QStringLiteral("onDeviceModel"), record.onDeviceModel);
    if (reader.error)
        return tl::make_unexpected(*reader.error);
    return record;
}

} // namespace lumavert
