#include "app/context/SkillLibrary.h"

#include "core/base/Log.h"
#include "core/writing/SkillRouter.h"

#include <QSet>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <utility>

namespace lumavert::SkillLibrary {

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
    try {
        // Futures in named variables: GCC 12 destroys a lambda that is a temporary inside a
        // co_await expression twice.
        auto listing = QtConcurrent::run([store = sources.store] { return store.skills(); });
        const QList<Skill> skills = co_await listing;
        if (skills.isEmpty())
            co_return QList<Skill> {};

        std::optional<QString> title = std::move(windowTitle);
        if (!title && pid && sources.reader) {
            auto reading = QtConcurrent::run(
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
