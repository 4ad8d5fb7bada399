#pragma once

#include "base/CustomTool.h"
#include "base/WritingTool.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace lumavert {

// A tile of the writing-tools panel: a built-in tool or one of the user's own, by id.
// Stored as "tool:" + raw id or "custom:" + upper-case UUID.
struct WritingToolsTile
{
    std::variant<WritingTool, QUuid> value;

    static WritingToolsTile builtIn(WritingTool tool) { return { tool }; }
    static WritingToolsTile custom(const QUuid& id) { return { id }; }

    bool isBuiltIn() const { return std::holds_alternative<WritingTool>(value); }
    std::optional<WritingTool> tool() const;
    std::optional<QUuid> customId() const;

    // Leading built-in tiles, the custom tools in their order, then the trailing built-ins.
    static QList<WritingToolsTile> all(const QList<WritingTool>& leading,
        const QList<CustomTool>& custom, const QList<WritingTool>& trailing);
    // 1 to 9 for the first nine tiles; nothing otherwise.
    static std::optional<int> shortcutNumber(
        const WritingToolsTile& tile, const QList<WritingToolsTile>& tiles);
    static std::optional<WritingToolsTile> forShortcut(
        int number, const QList<WritingToolsTile>& tiles);

    QString storedForm() const;
    static std::optional<WritingToolsTile> parse(const QString& stored);

    bool operator==(const WritingToolsTile& other) const;
};

size_t qHash(const WritingToolsTile& tile, size_t seed = 0);

} // namespace lumavert
