#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace lumavert {

// An application the desktop knows, by its desktop-file id.
struct InstalledApp
{
    QString id;
    QString name;
    // An image file, or empty when the entry names none that exists.
    QString iconPath;
    bool operator==(const InstalledApp&) const = default;
};

// The applications installed on this computer, as the styles page shows and adds them.
class InstalledAppList
{
public:
    virtual ~InstalledAppList() = default;
    // Sorted by name.
    virtual QList<InstalledApp> applications() const = 0;
    virtual std::optional<InstalledApp> find(const QString& id) const;
};

} // namespace lumavert
