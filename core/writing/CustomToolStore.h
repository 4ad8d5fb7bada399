#pragma once

#include "base/CustomTool.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace lumavert {

class UserDefaults;

// The user's own tools, as one JSON array under "customWritingTools" in the user defaults (a
// suite when named), read afresh by every call.
struct CustomToolStore
{
    std::optional<QString> suiteName;

    static constexpr int maxTools = 12;

    // Empty when nothing is stored or the stored list does not decode.
    QList<CustomTool> load() const;
    std::optional<CustomTool> tool(const QUuid& id) const;
    // Replaces the tool with the same id, or adds it; false when it is blank after cleaning or
    // would be one too many.
    bool save(const CustomTool& tool) const;
    void remove(const QUuid& id) const;
    // Writes the list; only the standard store announces it.
    void write(const QList<CustomTool>& tools) const;

private:
    std::shared_ptr<UserDefaults> defaults() const;
};

} // namespace lumavert
