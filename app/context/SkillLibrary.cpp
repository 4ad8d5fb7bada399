#include "app/context/SkillLibrary.h"

#include "base/HandOver.h"
#include "base/Log.h"
#include "core/foundation/Deadline.h"
#include "core/writing/SkillRouter.h"

#include <QSet>
#include <QStringList>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <utility>

namespace lumavert::SkillLibrary {

namespace {

QCoro::Task<QList<Skill>> choose(Sources sources, std::optional<qint32> pid,
    std::optional<QString> bundleID, std::optional<QString> windowTitle, QString spoken)
{
    try {
        // Futures in named variables: GCC 12 destroys a lambda that is a temporary inside a
        // co_await expression twice.
        auto listing = runInPool([store = sources.store] { return store.skills(); });
        const QList<Skill> skills = co_await listing;
        if (skills.isEmpty())
            co_return QList<Skill> {};

        std::optional<QString> title = std::move(windowTitle);
        if (!title && pid && sources.reader) {
            auto reading = runInPool(
                [reader = sources.reader, id = *pid] { return focusedWindowTitle(*reader, id); });
            title = co_await reading;
        }

        const QList<Skill> chosen = SkillRouter::matching(
            skills, sources.store.enabledIDs(), bundleID, title, spoken, SkillRouter::limit);
        if (!chosen.isEmpty()) {
            QStringList names;
            for (const Skill& skill : chosen)
                names.append(skill.name);
            qCInfo(Log::agent()).noquote() << QStringLiteral("skills: ") + names.join(u", ");
        }
        co_return chosen;
    } catch (const std::exception& error) {
        qCWarning(Log::agent()) << "skills: could not load:" << error.what();
        co_return QList<Skill> {};
    }
}

} // namespace

Sources standardSources()
{
    return { SkillStore::standard(), AccessibilityReader::current() };
}

QCoro::Task<QList<Skill>> loadSkills(std::optional<qint32> pid, std::optional<QString> bundleID,
    std::optional<QString> windowTitle, QString spoken)
{
    return loadSkills(
        standardSources(), pid, std::move(bundleID), std::move(windowTitle), std::move(spoken));
}

QCoro::Task<QList<Skill>> loadSkills(Sources sources, std::optional<qint32> pid,
    std::optional<QString> bundleID, std::optional<QString> windowTitle, QString spoken)
{
    Clock& clock = sources.clock ? *sources.clock : Clock::system();
    // A late lookup runs on by itself and is dropped; it holds copies of what it reads.
    auto choosing = [sources = std::move(sources), pid, bundleID = std::move(bundleID),
                        windowTitle = std::move(windowTitle), spoken = std::move(spoken)] {
        return choose(sources, pid, bundleID, windowTitle, spoken);
    };
    auto lookup = valueWithin<QList<Skill>>(clock, lookupDeadlineSeconds, std::move(choosing));
    std::optional<QList<Skill>> chosen = co_await lookup;
    if (!chosen) {
        qCWarning(Log::agent()) << "skills: the lookup ran out of time";
        co_return QList<Skill> {};
    }
    co_return std::move(*chosen);
}

std::optional<QString> focusedWindowTitle(AccessibilityReader& reader, qint32 pid)
{
    const auto application = reader.application(pid, titleTimeout);
    if (!application)
        return std::nullopt;
    const auto window = reader.focusedWindow(*application, titleTimeout);
    if (!window)
        return std::nullopt;
    return reader.name(*window, titleTimeout);
}

} // namespace lumavert::SkillLibrary
