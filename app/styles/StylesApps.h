#pragma once

#include "base/PromptV1.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace lumavert::StylesApps {

using Placements = QMap<QString, PromptV1::ToneCategory>;

// The well-known applications the strips show before the user places any: the other desktop's
// identifiers first, then the desktop-file ids of the same kinds of application here.
const QStringList& defaultApps();

// The strip of a category: the user's placements in it (sorted), then the built-in applications
// of it that the user has not placed anywhere; only those `installed` finds.
QStringList apps(PromptV1::ToneCategory category, const Placements& placements,
    const std::function<bool(const QString&)>& installed);

// The categories the move menu offers, in its order.
const QList<PromptV1::ToneCategory>& moveCategories();

} // namespace lumavert::StylesApps
