#include "core/foundation/CoreResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace lumavert::CoreResources {

QStringList candidateFolders()
{
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        candidates.append(QDir::cleanPath(appDir + QStringLiteral("/../share/lumavert")));
#ifdef LUMAVERT_SOURCE_DIR
        candidates.append(QStringLiteral(LUMAVERT_SOURCE_DIR "/core/resources"));
#endif
        candidates.append(appDir);
    } else {
#ifdef LUMAVERT_SOURCE_DIR
        candidates.append(QStringLiteral(LUMAVERT_SOURCE_DIR "/core/resources"));
#endif
    }
    return candidates;
}

std::optional<QString> findBundle(const QStringList& candidates)
{
    for (const QString& folder : candidates) {
        const QString bundle = folder + QLatin1Char('/') + QLatin1String(bundleName);
        if (QFileInfo(bundle).isDir())
            return bundle;
    }
    return std::nullopt;
}

QString bundlePath()
{
    static const QString path = [] {
        const auto found = findBundle(candidateFolders());
        if (!found)
            qFatal("unable to find bundle named LumavertCore_LumavertCore");
        return *found;
    }();
    return path;
}

std::optional<QString> resource(const QString& name, const QString& extension)
{
    const QString path = bundlePath() + QLatin1Char('/') + name + QLatin1Char('.') + extension;
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

} // namespace lumavert::CoreResources
