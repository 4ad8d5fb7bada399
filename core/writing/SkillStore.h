#pragma once

#include "base/Skill.h"

#include <QList>
#include <QSet>
#include <QString>

#include <tl/expected.hpp>

#include <memory>
#include <optional>

namespace lumavert {

class UserDefaults;

// The skills folder (Markdown files, or folders with a "SKILL.md") beside the starter skills,
// and the switched-on ids under "skillsEnabled" (a suite when named). Nothing is cached.
struct SkillStore
{
    QString directory;
    std::optional<QString> suiteName;

    // The folder "Skills" in the data root, over the standard defaults.
    static SkillStore standard();

    struct ImportProblem
    {
        enum class Case {
            alreadyThere,
            notASkill,
            // The folder could not be made or the file not written.
            fileError,
        };
        Case kind = Case::notASkill;
        // The skill's name for `alreadyThere`, the file error for `fileError`.
        QString detail;

        static ImportProblem alreadyThere(const QString& name)
        {
            return { Case::alreadyThere, name };
        }
        static ImportProblem notASkill() { return { Case::notASkill, {} }; }
        static ImportProblem fileError(const QString& detail)
        {
            return { Case::fileError, detail };
        }
        bool operator==(const ImportProblem&) const = default;
    };

    // The starter skills, then the folder's skills by name.
    QList<Skill> skills() const;
    QSet<QString> enabledIDs() const;
    void setEnabled(bool enabled, const QString& id) const;

    // Copies a skill file (or a folder's "SKILL.md") into the folder under a name of its own;
    // never replaces a stored skill and does not switch the new one on.
    tl::expected<Skill, ImportProblem> importSkill(const QString& source) const;
    // Deletes an imported skill inside the folder and switches it off; other ids are ignored.
    void remove(const QString& id) const;

    // Lower case, runs of anything but letters, digits, "-" and "_" made one "-", no dash at
    // either end, at most 60 characters.
    static QString slug(const QString& name);
    // Stored as this when the name leaves no slug.
    static inline const QString fallbackSlug = QStringLiteral("skill");
    static inline const QString enabledKey = QStringLiteral("skillsEnabled");
    static inline const QString addedPrefix = QStringLiteral("added.");
    // A larger file, or anything but a regular file, is no skill: a guide is a page of text.
    static constexpr qint64 maximumFileBytes = 256 * 1024;

private:
    std::shared_ptr<UserDefaults> defaults() const;
};

} // namespace lumavert
