#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace lumavert {

// One participant tile as read from a call window.
struct CallTile
{
    QString name;
    bool speaking = false;
    bool muted = false;
    bool isSelf = false;
    bool operator==(const CallTile&) const = default;
};

// Tile labels are written for screen readers: they carry roles, a bracketed word for the user,
// overflow and page counters and status sentences. This turns one into a person's name.
namespace CallNames {

struct Cleaned
{
    // Trimmed, never empty.
    QString name;
    // The label marks the user.
    bool isSelf = false;
    bool operator==(const Cleaned&) const = default;
};

// The display name of a label, or none when it names no person.
std::optional<Cleaned> clean(const QString& label);
// The user's own tile's name: the one matching `userName` word for word (or its first word
// alone), ignoring case and accents; else the only tile marked as the user's.
std::optional<QString> me(const std::vector<CallTile>& tiles, const QString& userName);

} // namespace CallNames
} // namespace lumavert
