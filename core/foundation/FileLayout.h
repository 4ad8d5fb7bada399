#pragma once

#include <QDateTime>
#include <QFileDevice>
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

// Everything under the data root is the user's alone: folders 0700, files 0600.
inline constexpr int privateFolderMode = 0700;
inline constexpr int privateFileMode = 0600;

// Creates `path` and any missing parents, each new folder private; an existing folder is not an
// error and keeps its mode.
tl::expected<void, std::error_code> createPrivateFolder(const QString& path);
// Creates an empty private file when nothing is at `path`, never through a symbolic link. True
// when a regular file is there afterwards.
bool createPrivateFile(const QString& path);
// For every writer in the data folder, right after it opened `file` for writing: makes it private
// and refuses a path that is a symbolic link (a QSaveFile would write at the link's target), in
// which case a QSaveFile is cancelled and false returned.
bool makePrivate(QFileDevice& file);
// Start-up: strips the group and other bits from `root` and everything under it. Symbolic links
// are neither followed nor changed. Returns how many entries were tightened.
qint64 tightenPermissions(const QString& root);

// Seconds of 16 kHz mono 16-bit audio that a file of this size holds; nothing for a missing,
// unreadable or small (≤ 4096 bytes) file.
std::optional<double> estimatedDuration(const QString& audioFile);

} // namespace FileLayout
} // namespace lumavert
