#include "app/ui/AppIconProvider.h"

#include "app/ui/AppIcons.h"
#include "app/ui/ImageFiles.h"

#include <QFileInfo>
#include <QIcon>
#include <QRegularExpression>

namespace lumavert {
namespace {

std::shared_ptr<AppIconProvider::Cache> processCache()
{
    static const auto cache = std::make_shared<AppIconProvider::Cache>();
    return cache;
}

} // namespace

AppIconProvider::AppIconProvider(
    std::shared_ptr<InstalledApplications> applications, QStringList dataFolders)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_applications(std::move(applications))
    , m_folders(std::move(dataFolders))
    , m_cache(m_applications ? std::make_shared<Cache>() : processCache())
{
}

bool AppIconProvider::isValidId(const QString& id)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return !id.isEmpty() && id.size() <= 255 && allowed.match(id).hasMatch()
        && !id.contains(QLatin1String("..")) && id != QLatin1String(".");
}

int AppIconProvider::lookups() const
{
    std::lock_guard lock(m_cache->mutex);
    return m_cache->lookups;
}

QImage AppIconProvider::icon(const QString& id)
{
    if (!isValidId(id))
        return {};
    {
        std::lock_guard lock(m_cache->mutex);
        const auto hit = m_cache->found.constFind(id);
        if (hit != m_cache->found.constEnd())
            return *hit;
        ++m_cache->lookups;
    }
    QImage image = lookUp(id);
    if (!image.isNull()) {
        std::lock_guard lock(m_cache->mutex);
        m_cache->found.insert(id, image);
    }
    return image;
}

QImage AppIconProvider::lookUp(const QString& id) const
{
    const auto applications = m_applications ? m_applications : InstalledApplications::current();
    // Ids come with and without the ".desktop" of their file.
    const QString entry = QStringLiteral(".desktop");
    const QString other = id.endsWith(entry) ? id.chopped(entry.size()) : id + entry;
    auto application = applications->application(id);
    if (!application)
        application = applications->application(other);
    if (!application || application->icon.isEmpty())
        return {};
    const QString& icon = application->icon;
    QString path;
    if (QFileInfo(icon).isAbsolute()) {
        // An entry may name only an image, never any other file.
        const QString suffix = QFileInfo(icon).suffix().toLower();
        if (suffix != QLatin1String("png") && suffix != QLatin1String("svg")
            && suffix != QLatin1String("xpm"))
            return {};
        path = QFileInfo::exists(icon) ? icon : QString();
    } else if (!icon.contains(QLatin1Char('/'))) {
        path = AppIcons::file(icon, m_folders);
        if (path.isEmpty() && m_folders.isEmpty()) {
            const QIcon themed = QIcon::fromTheme(icon);
            if (!themed.isNull())
                return themed.pixmap(side, side).toImage();
        }
    }
    if (path.isEmpty())
        return {};
    const bool scalable = path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
    const QImage image = ImageFiles::read(path, scalable ? QSize(side, side) : QSize());
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool AppIconLookup::has(const QString& id) const
{
    return !AppIconProvider().icon(id).isNull();
}

QImage AppIconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    QImage image = icon(id);
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = image.size();
    return image;
}

} // namespace lumavert
