#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lumavert::CoreResources {

inline constexpr const char* bundleName = "LumavertCore_LumavertCore.bundle";

// Where the core's resource folder is looked for, in order: the installed data folder beside the
// executable, the folder kept with the core library's sources, the executable's own folder.
QStringList candidateFolders();
// The first candidate holding the bundle folder.
std::optional<QString> findBundle(const QStringList& candidates);
// Found once per process; without it the installation is broken and the process stops.
QString bundlePath();
// bundlePath() + name + "." + extension; nothing when the file is not there.
std::optional<QString> resource(
    const QString& name, const QString& extension = QStringLiteral("json"));

} // namespace lumavert::CoreResources
