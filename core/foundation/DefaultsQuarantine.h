#pragma once

#include "platform/UserDefaults.h"

#include <QString>
#include <QVariant>

namespace lumavert::DefaultsQuarantine {

// Keeps a stored value that could not be read, in its raw form, under
// "<key>.corrupt-<epoch seconds>" before anything is written over it. Answers the key it was
// kept under, or nothing when a copy from this same second is already there.
QString keepAside(UserDefaults& defaults, const QString& key, const QVariant& raw);

} // namespace lumavert::DefaultsQuarantine
