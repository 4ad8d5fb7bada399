#pragma once

#include "platform/Accessibility.h"

#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>

namespace lumavert {

// What the readers of call windows (participants, the active speaker, captions) ask of a node,
// so that the same rules run over a stored snapshot and over a live accessibility tree.
// Kept as written: clang-format 14 lays requirements out one brace per line.
// clang-format off
template<typename Node>
concept CallTreeNode = requires(const Node& node) {
    { node.role() } -> std::same_as<std::optional<Accessibility::Role>>;
    { node.classes() } -> std::same_as<QStringList>;
    { node.identifier() } -> std::same_as<std::optional<QString>>;
    { node.value() } -> std::same_as<std::optional<QString>>;
    { node.title() } -> std::same_as<std::optional<QString>>;
    { node.label() } -> std::same_as<std::optional<QString>>;
    { node.url() } -> std::same_as<std::optional<QString>>;
    { node.children() } -> std::same_as<QList<Node>>;
};
// clang-format on

} // namespace lumavert
