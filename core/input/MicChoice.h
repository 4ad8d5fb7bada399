#pragma once

#include "base/MicMode.h"
#include "core/input/MicDevice.h"

#include <QSet>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert {

// Which input device the system should use. Pure decisions over plain values.
namespace MicChoice {

// The device to switch to, or nothing to keep the current default input.
std::optional<MicDevice> preferred(const std::vector<MicDevice>& devices,
    std::optional<quint32> current, const MicMode& mode, const QStringList& ranking, bool lidClosed,
    const QSet<QString>& silent);

// The best device other than `from`, or nothing.
std::optional<MicDevice> rescue(const QString& from, const std::vector<MicDevice>& devices,
    const QStringList& ranking, const QSet<QString>& silent, bool lidClosed, bool allowVirtual);

// Lower is better.
int transportPreference(MicTransport transport);

} // namespace MicChoice
} // namespace lumavert
