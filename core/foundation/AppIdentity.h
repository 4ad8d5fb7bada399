#pragma once

#include <QString>

#include <optional>

namespace lumavert {

// Which build is running and where its data lives.
namespace AppIdentity {

// The identifier this build was made with ("ai.lumavert.mac", or "ai.lumavert.mac.dev" for a
// development build); nothing when the build has none.
std::optional<QString> bundleIdentifier();

// True when the identifier ends with ".dev". Computed once per process.
bool isDevBuild();
bool isDevBundleIdentifier(const std::optional<QString>& identifier);

// The folder under which all application data lives: the XDG data home + "Lumavert" (or
// "Lumavert Dev"). Not created here; each store creates what it needs.
QString dataRoot();
QString dataRoot(bool devBuild);

} // namespace AppIdentity
} // namespace lumavert
