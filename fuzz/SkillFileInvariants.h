#pragma once

// What must hold for any text read as a skill file, and for any name made a skill's file
// name: shared by the fuzz target and the seeded corpus test.

#include "base/Skill.h"
#include "base/Text.h"
#include "core/writing/SkillStore.h"

#include <QString>
#include <QStringList>

namespace lumavert::fuzz {

inline QStringList skillFileViolations(const QString& text)
{
    QStringList violations;
    auto check = [&](bool holds, const char* what) {
        if (!holds)
            violations.append(QString::fromLatin1(what));
    };

    const QString id = QStringLiteral("added.fuzz");
    const std::optional<Skill> skill = Skill::parse(text, id);
    if (skill) {
        check(skill->id == id, "the id is the one given");
        check(!skill->name.isEmpty(), "a skill has a name");
        check(!skill->instructions.isEmpty() || !skill->summary.isEmpty(),
            "a skill has a body or a summary");
        check(Text::graphemeCount(skill->instructions) <= Skill::maxInstructions,
            "instructions are capped");
        for (const QString& app : skill->apps)
            check(!app.isEmpty() && !app.startsWith(u' ') && !app.endsWith(u' ')
                    && !app.contains(u','),
                "an app entry is one trimmed name");
        for (const QString& keyword : skill->keywords)
            check(!keyword.isEmpty() && keyword == keyword.toLower() && !keyword.contains(u','),
                "a keyword is one lower-case word or phrase");
        for (const QString& app : skill->apps)
            (void)Skill::isWebDomain(app);
    }
    // Only the trimmed text counts.
    check(Skill::parse(QStringLiteral(" \n\t") + text + QStringLiteral("\n\n "), id) == skill,
        "space around the text changes nothing");
    (void)Skill::isWebDomain(text);

    const QString slug = SkillStore::slug(text);
    check(Text::graphemeCount(slug) <= 60, "a slug has at most 60 characters");
    check(!slug.startsWith(u'-') && !slug.endsWith(u'-') && !slug.contains(QStringLiteral("--")),
        "a slug's dashes stand alone, inside it");
    check(!slug.contains(u'/') && !slug.contains(u'.') && !slug.contains(QChar(0)),
        "a slug names one file in the folder");
    check(SkillStore::slug(slug) == slug, "a slug is its own slug");
    return violations;
}

} // namespace lumavert::fuzz
