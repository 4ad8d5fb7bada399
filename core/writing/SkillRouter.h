#pragma once

#include "base/Skill.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace lumavert::SkillRouter {

inline constexpr int limit = 3;

// The skills that fit a request, best first, at most `limit`: a switched-on skill in its
// applications (or anywhere when it names none), and any skill the text names or whose
// application and keyword both match.
QList<Skill> matching(const QList<Skill>& skills, const QSet<QString>& enabled,
    const std::optional<QString>& bundleID, const std::optional<QString>& windowTitle,
    const QString& text, int limit = SkillRouter::limit);

} // namespace lumavert::SkillRouter
