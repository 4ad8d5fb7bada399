#pragma once

#include "base/Skill.h"
#include "core/writing/SkillStore.h"
#include "platform/AccessibilityReader.h"
#include "platform/Clock.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace lumavert::SkillLibrary {

// Each accessibility query of the title read waits at most this long: a hung application must
// not hold a request up.
inline constexpr std::chrono::milliseconds titleTimeout { 50 };
// The whole lookup, folder and title, gets this long; a request goes on without skills after it.
inline constexpr double lookupDeadlineSeconds = 1.0;

// Where the skills and the window title come from.
struct Sources
{
    SkillStore store;
    std::shared_ptr<AccessibilityReader> reader;
    // Empty: the system clock.
    Clock* clock = nullptr;
};

// The skills folder in the data root over the standard defaults, and the installed reader.
Sources standardSources();

// The skills that fit a request in the application `pid`/`bundleID`, best first, at most three.
// The title is read from the application's focused window when none is given. Never fails:
// whatever cannot be read just leaves fewer skills, and a lookup past its deadline none. The
// folder and the title are read on worker threads; nothing is kept between calls.
QCoro::Task<QList<Skill>> loadSkills(std::optional<qint32> pid, std::optional<QString> bundleID,
    std::optional<QString> windowTitle, QString spoken);
QCoro::Task<QList<Skill>> loadSkills(Sources sources, std::optional<qint32> pid,
    std::optional<QString> bundleID, std::optional<QString> windowTitle, QString spoken);

// The title of the process's focused window; blocks for up to three time-outs.
std::optional<QString> focusedWindowTitle(AccessibilityReader& reader, qint32 pid);

} // namespace lumavert::SkillLibrary
