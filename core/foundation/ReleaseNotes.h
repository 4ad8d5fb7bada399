#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace lumavert::ReleaseNotes {

// A display block of the release notes; its text is plain, never markup.
struct Block
{
    enum class Kind { heading, paragraph, bullet };
    Kind kind;
    QString text;
    bool operator==(const Block&) const = default;
};

inline constexpr int summaryLimit = 140;

// Decodes the few HTML entities release notes use, "&amp;" last.
QString decodeEntities(const QString& text);
// HTML (headings, paragraphs, list items) or plain text with light Markdown.
QList<Block> blocks(const QString& notes);
// The first paragraph, cut to 140 characters.
std::optional<QString> summary(const QString& notes);

} // namespace lumavert::ReleaseNotes
