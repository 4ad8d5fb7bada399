#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lumavert {

// A writing guide for one kind of writing, read from a Markdown file with optional front matter
// ("name", "description", "apps", "keywords").
struct Skill
{
    // "added." + the file's name without extension, or "starter." + a word.
    QString id;
    QString name;
    QString summary;
    // Bundle identifiers and web site names.
    QStringList apps;
    // Lower-case words or phrases.
    QStringList keywords;
    // At most `maxInstructions` characters.
    QString instructions;

    static constexpr int maxInstructions = 6000;
    static constexpr int maxSummary = 160;

    // Nothing when the text has neither a body nor a summary.
    static std::optional<Skill> parse(const QString& text, const QString& id);
    // Whether an apps entry names a web site ("linkedin.com") rather than an application.
    // Application ids here are reverse domain names of any top-level domain
    // ("org.gnome.TextEditor", "io.github.Foo", "com.linkedin.LinkedIn"), not only "com.".
    static bool isWebDomain(const QString& entry);

    bool operator==(const Skill&) const = default;
};

} // namespace lumavert
