#pragma once

#include "base/CustomTool.h"
#include "base/WritingRequest.h"
#include "base/WritingTool.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <tl/expected.hpp>

#include <optional>

namespace lumavert {

// The prompts of the writing tools: the shared rules, one template per pack-driven tool and the
// template of a spoken edit, read from the core resource "direct_prompts.json", plus the prompts
// written here in code. Text from the user or the screen always goes into a tag block of its own
// with its closing tags neutralised, so that it stays data.
struct PromptPack
{
    int version = 0;
    QString rules;
    // Raw tool id → template with {{rules}}, {{p1}} and {{text}}.
    QHash<QString, QString> tools;
    // Template of a spoken edit with {{existing}} and {{spoken}}.
    QString intent;

    struct LoadError
    {
        enum class Case { fileNotFound, unreadable, undecodable };
        Case kind = Case::fileNotFound;
        QString detail;
        bool operator==(const LoadError&) const = default;
    };

    // Read afresh on every call.
    static tl::expected<PromptPack, LoadError> load();
    // All four keys are required; other keys are ignored.
    static tl::expected<PromptPack, LoadError> decode(const QByteArray& json);

    QString prompt(const WritingRequest& request) const;
    // A built-in tool's prompt, the shown-versions block included.
    QString toolPrompt(WritingTool tool, const QString& text, const std::optional<QString>& option,
        std::optional<WritingTone::Strength> strength, const std::optional<QString>& screen,
        const QStringList& shown) const;
    QString voiceEditPrompt(const QString& existing, const QString& spoken) const;

    // The coded prompts of summarize, explain and reply.
    static QString builtInPrompt(WritingTool tool, const QString& text,
        const std::optional<QString>& option, const std::optional<QString>& screen);
    static QString instructionPrompt(
        const QString& text, const QString& instruction, const std::optional<QString>& screen);
    // Without the shown-versions block.
    static QString customToolPrompt(
        const QString& text, const CustomTool& tool, const std::optional<QString>& screen);
    // The screen-context block, or "" when the screen text is blank.
    static QString screenBlock(const std::optional<QString>& screen);
    // The "already shown" block asking for another version, or "" when nothing was shown.
    static QString shownBlock(const QStringList& shown);

    // Replaces each {{name}} that has a value; others stay as written. Values are not filled
    // again.
    static QString fill(const QString& templ, const QHash<QString, QString>& values);
    // Puts a backslash before the slash of every closing tag that could end one of the
    // prompts' blocks.
    static QString neutralizeClosingTags(const QString& text);

    static constexpr int maxScreenCharacters = 4000;
    static constexpr int maxShownVersions = 5;

    bool operator==(const PromptPack&) const = default;
};

} // namespace lumavert
