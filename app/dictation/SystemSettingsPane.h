#pragma once

#include <QStringList>

#include <functional>
#include <optional>

namespace lumavert {

// Opens a page of the desktop's own settings. Each page has a fixed list of commands, one per
// desktop; the first whose program is installed runs, with nothing taken from outside. Where
// none is installed nothing opens.
namespace SystemSettingsPane {

enum class Pane { microphone, accessibility, screenCapture };

// The program's path for a name, empty when it is not installed.
using FindProgram = std::function<QString(const QString& name)>;

// The program and its arguments; none when no command for the page is installed.
std::optional<QStringList> command(Pane pane, const FindProgram& find);
// Whether a command was started.
bool open(Pane pane);

} // namespace SystemSettingsPane

} // namespace lumavert
