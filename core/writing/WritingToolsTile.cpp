#include "core/writing/WritingToolsTile.h"

namespace lumavert {
namespace {

const QString kToolPrefix = QStringLiteral("tool:");
const QString kCustomPrefix = QStringLiteral("custom:");

} // namespace

std::optional<WritingTool> WritingToolsTile::tool() const
{
    if (const auto* builtIn = std::get_if<WritingTool>(&value))
        return *builtIn;
    return std::nullopt;
}

std::optional<QUuid> WritingToolsTile::customId() const
{
    if (const auto* id = std::get_if<QUuid>(&value))
        return *id;
    return std::nullopt;
}

QList<WritingToolsTile> WritingToolsTile::all(const QList<WritingTool>& leading,
    const QList<CustomTool>& custom, const QList<WritingTool>& trailing)
{
    QList<WritingToolsTile> tiles;
    for (WritingTool tool : leading)
        tiles.append(builtIn(tool));
    for (const CustomTool& tool : custom)
        tiles.append(WritingToolsTile::custom(tool.id));
    for (WritingTool tool : trailing)
        tiles.append(builtIn(tool));
    return tiles;
}

std::optional<int> WritingToolsTile::shortcutNumber(
    const WritingToolsTile& tile, const QList<WritingToolsTile>& tiles)
{
    const qsizetype position = tiles.indexOf(tile);
    if (position < 0 || position > 8)
        return std::nullopt;
    return int(position) + 1;
}

std::optional<WritingToolsTile> WritingToolsTile::forShortcut(
    int number, const QList<WritingToolsTile>& tiles)
{
    if (number < 1 || number > 9 || number > tiles.size())
        return std::nullopt;
    return tiles.at(number - 1);
}

QString WritingToolsTile::storedForm() const
{
    if (const auto builtIn = tool())
        return kToolPrefix + builtIn->rawValue();
    return kCustomPrefix + CustomTool::idText(*customId());
}

std::optional<WritingToolsTile> WritingToolsTile::parse(const QString& stored)
{
    if (stored.startsWith(kToolPrefix)) {
        if (const auto builtIn = WritingTool::fromRaw(stored.mid(kToolPrefix.size())))
            return WritingToolsTile::builtIn(*builtIn);
    }
    if (stored.startsWith(kCustomPrefix)) {
        if (const auto id = CustomTool::parseId(stored.mid(kCustomPrefix.size())))
            return custom(*id);
    }
    return std::nullopt;
}

bool WritingToolsTile::operator==(const WritingToolsTile& other) const
{
    if (value.index() != other.value.index())
        return false;
    if (isBuiltIn())
        return tool()->value() == other.tool()->value();
    return customId() == other.customId();
}

size_t qHash(const WritingToolsTile& tile, size_t seed)
{
    if (const auto tool = tile.tool())
        return qHashMulti(seed, 0, tool->rawValue());
    return qHashMulti(seed, 1, *tile.customId());
}

} // namespace lumavert
