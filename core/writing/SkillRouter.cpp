#include "core/writing/SkillRouter.h"

#include <algorithm>
#include <vector>

namespace lumavert::SkillRouter {
namespace {

bool matchesApp(
    const Skill& skill, const std::optional<QString>& bundleID, const std::optional<QString>& title)
{
    for (const QString& entry : skill.apps) {
        const QString app = entry.toLower();
        if (bundleID && app == *bundleID)
            return true;
        if (title && Skill::isWebDomain(app)) {
            const QStringList parts = app.split(QLatin1Char('.'), Qt::SkipEmptyParts);
            if (!parts.isEmpty() && title->contains(parts.first()))
                return true;
        }
    }
    return false;
}

} // namespace

QList<Skill> matching(const QList<Skill>& skills, const QSet<QString>& enabled,
    const std::optional<QString>& bundleID, const std::optional<QString>& windowTitle,
    const QString& text, int limit)
{
    const QString lowerText = text.toLower();
    const std::optional<QString> lowerTitle
        = windowTitle ? std::optional<QString>(windowTitle->toLower()) : std::nullopt;
    const std::optional<QString> lowerBundle
        = bundleID ? std::optional<QString>(bundleID->toLower()) : std::nullopt;

    struct Candidate
    {
        int score;
        qsizetype order;
    };
    std::vector<Candidate> candidates;
    for (qsizetype i = 0; i < skills.size(); ++i) {
        const Skill& skill = skills.at(i);
        // Every text contains the empty string; a skill without a name is never named.
        const bool named
            = !skill.name.trimmed().isEmpty() && lowerText.contains(skill.name.toLower());
        const bool app = matchesApp(skill, lowerBundle, lowerTitle);
        const bool keyword = std::any_of(skill.keywords.begin(), skill.keywords.end(),
            [&](const QString& word) { return lowerText.contains(word); });
        int score = named ? 100 : 0;
        if (enabled.contains(skill.id)) {
            if (skill.apps.isEmpty() || app)
                score += 60 + (keyword ? 5 : 0);
        } else if (keyword) {
            score += 5 + (app ? 50 : 0);
        }
        if (score >= 50)
            candidates.push_back({ score, i });
    }
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.score > b.score; });

    QList<Skill> chosen;
    for (const Candidate& candidate : candidates) {
        if (chosen.size() >= limit)
            break;
        chosen.append(skills.at(candidate.order));
    }
    return chosen;
}

} // namespace lumavert::SkillRouter
