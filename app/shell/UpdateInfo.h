#pragma once

#include <QString>

#include <optional>

namespace lumavert {

// A downloaded update or the running build, as the update views show it.
struct UpdateInfo
{
    QString version;
    QString build;
    std::optional<QString> notes;
    bool operator==(const UpdateInfo&) const = default;
};

} // namespace lumavert
