#pragma once

#include "platform/Accessibility.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <concepts>
#include <optional>
#include <vector>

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

// Walks every reader uses. Each is bounded by the number of nodes it visits, since on a live
// tree every step is a call into another process, and keeps its own stack so that a deep tree
// cannot exhaust the call stack. A visited node is every node taken off the stack.
namespace CallTree {

// The first of value, title and label that is not blank, as stored.
template<CallTreeNode Node> std::optional<QString> text(const Node& node)
{
    for (const auto& candidate : { node.value(), node.title(), node.label() }) {
        if (candidate && !candidate->trimmed().isEmpty())
            return candidate;
    }
    return std::nullopt;
}

// Exact, case-sensitive comparison of class names.
template<CallTreeNode Node> bool hasAnyClass(const Node& node, const QStringList& wanted)
{
    if (wanted.isEmpty())
        return false;
    const QStringList classes = node.classes();
    return std::any_of(classes.cbegin(), classes.cend(),
        [&wanted](const QString& name) { return wanted.contains(name); });
}

namespace detail {

// Pre-order walk; `visit` returns false to stop.
template<CallTreeNode Node, typename Visit> void walk(const Node& root, int limit, Visit visit)
{
    int budget = std::max(limit, 0);
    std::vector<Node> stack { root };
    while (!stack.empty() && budget > 0) {
        Node node = std::move(stack.back());
        stack.pop_back();
        --budget;
        if (!visit(node))
            return;
        const QList<Node> children = node.children();
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            stack.push_back(*it);
    }
}

} // namespace detail

// Every passing node within `limit` visits, in document order; passing nodes are looked into.
template<CallTreeNode Node, typename Test>
std::vector<Node> allMatches(const Node& root, int limit, Test test)
{
    std::vector<Node> found;
    detail::walk(root, limit, [&](const Node& node) {
        if (test(node))
            found.push_back(node);
        return true;
    });
    return found;
}

template<CallTreeNode Node, typename Test>
std::optional<Node> firstMatch(const Node& root, int limit, Test test)
{
    std::optional<Node> found;
    detail::walk(root, limit, [&](const Node& node) {
        if (test(node))
            found = node;
        return !found;
    });
    return found;
}

template<CallTreeNode Node> bool isStaticText(const Node& node)
{
    return node.role() == Accessibility::Role::staticText;
}

template<CallTreeNode Node> QStringList staticTexts(const Node& root, int limit)
{
    QStringList texts;
    for (const auto& node : allMatches(root, limit, isStaticText<Node>)) {
        if (auto shown = text(node))
            texts.append(*shown);
    }
    return texts;
}

// The last `limit` passing nodes in document order, found within `visits` visits by walking
// from the end of the document backwards; passing nodes are not looked into.
template<CallTreeNode Node, typename Test>
std::vector<Node> lastMatches(const Node& root, int limit, int visits, Test test)
{
    std::vector<Node> found;
    if (limit <= 0)
        return found;
    int budget = std::max(visits, 0);
    std::vector<Node> stack { root };
    while (!stack.empty() && budget > 0) {
        Node node = std::move(stack.back());
        stack.pop_back();
        --budget;
        if (test(node)) {
            found.push_back(std::move(node));
            if (int(found.size()) >= limit)
                break;
            continue;
        }
        for (const auto& child : node.children())
            stack.push_back(child);
    }
    std::reverse(found.begin(), found.end());
    return found;
}

template<CallTreeNode Node> QStringList lastStaticTexts(const Node& root, int limit, int visits)
{
    QStringList texts;
    for (const auto& node : lastMatches(root, limit, visits, isStaticText<Node>)) {
        if (auto shown = text(node))
            texts.append(*shown);
    }
    return texts;
}

} // namespace CallTree
} // namespace lumavert
