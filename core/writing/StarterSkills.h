#pragma once

#include "base/Skill.h"

#include <QList>

namespace lumavert::StarterSkills {

// The five guides that come with the system, in their fixed order; off until switched on.
const QList<Skill>& all();

} // namespace lumavert::StarterSkills
