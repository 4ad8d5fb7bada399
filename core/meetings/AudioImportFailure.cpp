#include "core/meetings/AudioImportFailure.h"

#include "base/DiskSpace.h"

#include <QFileInfo>

#include <cmath>

namespace lumavert::AudioImport {

Failure Failure::unreadable(QString extension)
{
    Failure failure(Case::unreadable);
    failure.m_extension = std::move(extension);
    return failure;
}

Failure Failure::tooLong(double seconds)
{
    Failure failure(Case::tooLong);
    failure.m_seconds = seconds;
    return failure;
}

QString Failure::message() const
{
    switch (m_case) {
    case Case::unreadable: {
        const QString what = m_extension.isEmpty()
            ? QStringLiteral("this file")
            : QStringLiteral("this .%1 file").arg(m_extension);
        return QStringLiteral("Lumavert can't read %1. It may be damaged, or in a format nothing "
                              "on this computer knows.")
            .arg(what);
    }
    case Case::tooLong: {
        // Truncated, never rounded: 4 h 59.9 min is still "4 h 59 min".
        const double seconds = std::isfinite(m_seconds) && m_seconds > 0 ? m_seconds : 0;
        const auto hours = static_cast<long long>(seconds / 3600);
        const auto minutes = static_cast<long long>(seconds / 60) % 60;
        return QStringLiteral(
            "This recording is %1 h %2 min long. Lumavert can transcribe up to 4 hours.")
            .arg(hours)
            .arg(minutes);
    }
    case Case::noAudio:
        return QStringLiteral("This file has no sound in it.");
    case Case::protectedContent:
        return QStringLiteral("This file is copy-protected, so it can't be transcribed.");
    case Case::empty:
        return QStringLiteral("This file is empty.");
    case Case::notDownloaded:
        return QStringLiteral("This file is still in iCloud. Download it first, then try again.");
    case Case::diskFull:
        return DiskSpace::noRoomTo(QStringLiteral("read this file"));
    }
    return {};
}

bool Failure::operator==(const Failure& other) const
{
    if (m_case != other.m_case)
        return false;
    if (m_case == Case::unreadable)
        return m_extension == other.m_extension;
    if (m_case == Case::tooLong)
        return m_seconds == other.m_seconds;
    return true;
}

QString lowerExtension(const QString& path)
{
    // The name's last dot, as the platform's path extension: "archive.tar.gz" gives "gz", ".bashrc"
    // and "name." give none.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1).toLower();
}

} // namespace lumavert::AudioImport
