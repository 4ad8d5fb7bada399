#pragma once

#include "core/history/SessionMeta.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace lumavert {

// One row of the history index: the part of a session record that listing, searching, counting
// and retrying need.
struct DictationRecord
{
    QString id;
    QString folder;
    QDateTime startedAt;
    // Text, not an enumeration, so a row with a status this build does not know still loads.
    QString status;
    std::optional<QString> targetAppName;
    std::optional<QString> targetAppBundleID;
    std::optional<double> durationSeconds;
    std::optional<QString> rawTranscript;
    std::optional<QString> cleanedTranscript;
    std::optional<QString> errorCode;
    std::optional<QString> errorMessage;
    std::optional<double> pipelineSeconds;
    // Heard by on-device speech only: the cloud can still be asked for its transcript.
    std::optional<QString> onDeviceModel;

    DictationRecord() = default;
    DictationRecord(const SessionMeta& meta, const QString& folder);

    bool operator==(const DictationRecord&) const = default;

    // The cleaned transcript when present (even empty), else the raw one, else empty; untrimmed.
    QString text() const;
    // `folder` as a directory path.
    QString folderURL() const;

    // The thirteen keys; absent optionals are left out.
    QJsonObject toJson() const;
    static Json::Result<DictationRecord> fromJson(const QJsonObject& object);
};

} // namespace lumavert
