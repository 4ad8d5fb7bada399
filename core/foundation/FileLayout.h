#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <tl/expected.hpp>

#include <optional>
#include <system_error>

namespace lumavert {

// Where dictation sessions live on disk and what a session folder holds. Paths are absolute.
namespace FileLayout {

// The data root + "recordings"; not created here.
QString recordingsFolder();
QString audioCAF(const QString& sessionFolder);
QString audioFLAC(const QString& sessionFolder);
QString metaJSON(const QString& sessionFolder);

// "yyyyMMdd-HHmmss" in local time, "-", then the first 8 upper-case hex digits of the id.
QString sessionFolderName(const QUuid& sessionID, const QDateTime& startedAt);
// Creates the session folder and any missing parents; an existing folder is not an error.
tl::expected<QString, std::error_code> sessionFolder(
    const QUuid& sessionID, const QDateTime& startedAt);

// Seconds of 16 kHz mono 16-bit audio that a file of this size holds; nothing for a missing,
// unreadable or small (≤ 4096 bytes) file.
std::optional<double> estimatedDuration(const QString& audioFile);

} // namespace FileLayout
} // namespace lumavert
