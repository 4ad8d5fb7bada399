#pragma once

#include <QString>

namespace lumavert {

// What the settings window shows of values it must not keep whole.
namespace SettingsValues {

// A stored key as shown: twelve bullets, framed by its first four and last three characters
// when it has at least eleven.
QString mask(const QString& key);

} // namespace SettingsValues
} // namespace lumavert
