#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace lumavert {

// A writing tool the user made: a name, an instruction in their words, examples of the wanted
// result and the symbol of its tile.
struct CustomTool
{
    QUuid id;
    QString name;
    QString instruction;
    QStringList examples;
    QString symbol;

    static constexpr int maxExamples = 3;
    // The symbols offered for a tile, in order.
    static const QStringList& symbols();

    // The instruction, followed by the examples between "---" lines when there are any.
    QString promptInstruction() const;
    // Trimmed, without empty examples and with at most `maxExamples`; nothing when the name or
    // the instruction is blank.
    std::optional<CustomTool> cleaned() const;

    // All five keys; the id upper-case with hyphens.
    QJsonObject toJson() const;
    // A UUID in its hyphenated text form, any letter case, nothing around it.
    static std::optional<QUuid> parseId(const QString& text);
    static QString idText(const QUuid& id);

    // Every key is required.
    static std::optional<CustomTool> fromJson(const QJsonObject& object);

    bool operator==(const CustomTool&) const = default;
};

inline size_t qHash(const CustomTool& tool, size_t seed = 0)
{
    return qHashMulti(seed, tool.id, tool.name, tool.instruction, tool.examples, tool.symbol);
}

} // namespace lumavert
