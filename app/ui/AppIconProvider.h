#pragma once

#include "platform/InstalledApplications.h"

#include <QHash>
#include <QImage>
#include <QQuickImageProvider>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <mutex>

namespace lumavert {

// Another application's icon by its desktop-file id: "image://lumavert-appicon/<id>". An icon
// once found is kept for the life of the process; an id with no icon is looked up again at the
// next request, so an application installed meanwhile shows up.
class AppIconProvider : public QQuickImageProvider
{
public:
    static constexpr const char* scheme = "lumavert-appicon";
    static constexpr int side = 256;

    struct Cache
    {
        std::mutex mutex;
        QHash<QString, QImage> found;
        int lookups = 0;
    };

    // Without applications: the process's, with the cache every such provider shares; empty
    // folders: the XDG data folders.
    explicit AppIconProvider(std::shared_ptr<InstalledApplications> applications = nullptr,
        QStringList dataFolders = {});

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // A desktop-file id names a file in an applications folder, never a path.
    static bool isValidId(const QString& id);
    // The image at its full side; null when none is found.
    QImage icon(const QString& id);
    int lookups() const;

private:
    QImage lookUp(const QString& id) const;

    std::shared_ptr<InstalledApplications> m_applications;
    QStringList m_folders;
    std::shared_ptr<Cache> m_cache;
};

// Whether an application has an icon, asked before drawing it so that a missing one shows the
// placeholder without a warning from the image loader.
class AppIconLookup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE bool has(const QString& id) const;
};

} // namespace lumavert
