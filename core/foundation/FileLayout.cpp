#include "core/foundation/FileLayout.h"

#include "core/foundation/AppIdentity.h"

#include <filesystem>

namespace lumavert::FileLayout {
namespace {

constexpr qint64 kHeaderOnlyBytes = 4096;
constexpr double kBytesPerSecond = 32000.0;

} // namespace

QString recordingsFolder()
{
    return AppIdentity::dataRoot() + QStringLiteral("/recordings");
}

QString audioCAF(const QString& sessionFolder)
{
    return sessionFolder + QStringLiteral("/audio.caf");
}

QString audioFLAC(const QString& sessionFolder)
{
    return sessionFolder + QStringLiteral("/audio.flac");
}

QString metaJSON(const QString& sessionFolder)
{
    return sessionFolder + QStringLiteral("/meta.json");
}

QString sessionFolderName(const QUuid& sessionID, const QDateTime& startedAt)
{
    // A format string is read with the C locale, so digits stay ASCII whatever the user's locale.
    const QString stamp = startedAt.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString id = sessionID.toString(QUuid::WithoutBraces).toUpper().left(8);
    return stamp + QLatin1Char('-') + id;
}

tl::expected<QString, std::error_code> sessionFolder(
    const QUuid& sessionID, const QDateTime& startedAt)
{
    const QString folder
        = recordingsFolder() + QLatin1Char('/') + sessionFolderName(sessionID, startedAt);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdString()), error);
    if (error)
        return tl::make_unexpected(error);
    return folder;
}

std::optional<double> estimatedDuration(const QString& audioFile)
{
    std::error_code error;
    const auto size
        = std::filesystem::file_size(std::filesystem::path(audioFile.toStdString()), error);
    if (error)
        return std::nullopt;
    if (qint64(size) <= kHeaderOnlyBytes)
        return std::nullopt;
    return double(size) / kBytesPerSecond;
}

} // namespace lumavert::FileLayout
