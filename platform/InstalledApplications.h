#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// The applications the user can start from the desktop's menus, as their desktop entries
// describe them.
class InstalledApplications
{
public:
    struct Application
    {
        // The desktop-file id ("org.gnome.TextEditor"), the name applications go by here.
        QString id;
        // The entry's name in the user's language.
        QString name;
        // An icon theme name, or an absolute path to an image; empty when the entry has none.
        QString icon;
        bool operator==(const Application&) const = default;
    };

    virtual ~InstalledApplications() = default;

    // Every application shown in menus, ordered by name ignoring case.
    virtual std::vector<Application> applications() = 0;
    // The application with that desktop-file id, also when its entry hides it from menus.
    virtual std::optional<Application> application(const QString& id) = 0;

    // The process's backend, installed at start-up; one that knows no applications until then.
    static std::shared_ptr<InstalledApplications> current();
    static void install(std::shared_ptr<InstalledApplications> applications);
};

} // namespace lumavert
