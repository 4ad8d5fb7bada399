#pragma once

#include "core/meetings/CallMarkers.h"
#include "core/meetings/CallNames.h"
#include "core/meetings/CallTreeNode.h"

#include <QString>

#include <vector>

namespace lumavert {

// Reads a Google Meet call in a browser window: the participants' tiles, the live captions,
// the button that turns captions on and the notice that they cannot be. Pure functions of the
// tree and the markers; every walk keeps its node budget, and nothing fails.
namespace MeetReader {

// One caption block on screen.
struct Caption
{
    // As the reader cleaned it; empty when no single speaker is shown.
    QString speaker;
    // Its words joined by single spaces; never empty.
    QString text;
    // The call application marks the speaker as the user.
    bool isSelf = false;
    bool operator==(const Caption&) const = default;
};

// What the fallback scan found in one subtree.
struct Found
{
    std::vector<CallNames::Cleaned> names;
    bool speaking = false;
    bool muted = false;
};

constexpr int maxCaptions = 8;
// Nodes the fallback scan reads at most.
constexpr int scanBudget = 3999;

template<CallTreeNode Node>
std::optional<CallTile> tile(const Node& node, const CallMarkers::Meet& markers)
{
    using namespace CallTree;
    const auto label = firstMatch(
        node, 200, [&](const Node& each) { return hasAnyClass(each, markers.nameLabel); });
    QStringList candidates;
    if (label)
        candidates = staticTexts(*label, 40).mid(0, 1);
    if (candidates.isEmpty())
        candidates = staticTexts(node, 200);
    std::optional<CallNames::Cleaned> name;
    for (const auto& candidate : candidates) {
        if ((name = CallNames::clean(candidate)))
            break;
    }
    if (!name)
        return std::nullopt;
    const bool speaking = hasAnyClass(node, markers.speaking)
        || firstMatch(
            node, 300, [&](const Node& each) { return hasAnyClass(each, markers.speaking); });
    const bool muted = firstMatch(node, 300, [&](const Node& each) {
        return hasAnyClass(each, markers.muted);
    }).has_value();
    return CallTile { name->name, speaking, muted, name->isSelf };
}

// Depth first; children decide before their parent, so inner groups' tiles come first. The
// depth is bounded by the shared node budget.
template<CallTreeNode Node>
Found scan(const Node& node, bool insideName, int& counter, const CallMarkers::Meet& markers,
    std::vector<CallTile>& collected)
{
    using namespace CallTree;
    if (++counter > scanBudget)
        return {};
    const bool inside = insideName || hasAnyClass(node, markers.nameLabel);
    Found found { {}, hasAnyClass(node, markers.speaking), hasAnyClass(node, markers.muted) };
    if (inside && node.role() == Accessibility::Role::staticText) {
        if (const auto shown = text(node)) {
            if (auto name = CallNames::clean(*shown))
                found.names.push_back(*name);
        }
    }
    std::vector<Found> children;
    for (const auto& child : node.children()) {
        Found inner = scan(child, inside, counter, markers, collected);
        found.names.insert(found.names.end(), inner.names.begin(), inner.names.end());
        found.speaking = found.speaking || inner.speaking;
        found.muted = found.muted || inner.muted;
        children.push_back(std::move(inner));
    }
    if (found.names.size() > 1) {
        for (const auto& child : children) {
            if (child.names.size() == 1)
                collected.push_back(CallTile { child.names.front().name, child.speaking,
                    child.muted, child.names.front().isSelf });
        }
    }
    return found;
}

// For pages whose tile class the markers do not name: the name labels grouped by the smallest
// subtree holding more than one.
template<CallTreeNode Node>
std::vector<CallTile> scannedTiles(const Node& root, const CallMarkers::Meet& markers)
{
    int counter = 0;
    std::vector<CallTile> collected;
    const Found found = scan(root, false, counter, markers, collected);
    if (found.names.size() == 1)
        return { CallTile {
            found.names.front().name, found.speaking, found.muted, found.names.front().isSelf } };
    return collected;
}

// One tile per name, the first found of each.
template<CallTreeNode Node>
std::vector<CallTile> tiles(const Node& root, const CallMarkers::Meet& markers)
{
    using namespace CallTree;
    std::vector<CallTile> found;
    for (const auto& node :
        allMatches(root, 4000, [&](const Node& each) { return hasAnyClass(each, markers.tile); })) {
        if (auto made = tile(node, markers))
            found.push_back(*made);
    }
    if (found.empty())
        found = scannedTiles(root, markers);
    std::vector<CallTile> unique;
    for (auto& each : found) {
        if (std::none_of(unique.cbegin(), unique.cend(),
                [&](const CallTile& kept) { return kept.name == each.name; }))
            unique.push_back(std::move(each));
    }
    return unique;
}

template<CallTreeNode Node>
std::optional<Node> captionRegion(const Node& root, const CallMarkers::Meet& markers)
{
    using namespace CallTree;
    QStringList words;
    for (const auto& word : markers.captionRegion)
        words.append(word.toLower());
    const auto region = firstMatch(root, 4000, [&](const Node& node) {
        const auto role = node.role();
        if (role != Accessibility::Role::landmark && role != Accessibility::Role::group)
            return false;
        const QString label = node.label().value_or(node.title().value_or(QString())).toLower();
        return !label.isEmpty()
            && std::any_of(words.cbegin(), words.cend(),
                [&](const QString& word) { return label.contains(word); });
    });
    if (region)
        return region;
    if (firstMatch(
            root, 4000, [&](const Node& node) { return hasAnyClass(node, markers.captionBlock); }))
        return root;
    return std::nullopt;
}

template<CallTreeNode Node>
std::optional<Caption> caption(const Node& block, const CallMarkers::Meet& markers)
{
    using namespace CallTree;
    std::optional<QString> speaker;
    if (const auto label = firstMatch(
            block, 60, [&](const Node& each) { return hasAnyClass(each, markers.captionName); })) {
        const QStringList texts = staticTexts(*label, 20);
        if (!texts.isEmpty())
            speaker = texts.first();
    }
    QStringList spoken;
    for (const auto& node : allMatches(
             block, 300, [&](const Node& each) { return hasAnyClass(each, markers.captionText); }))
        spoken += lastStaticTexts(node, 120, 4000);
    if (spoken.size() > 120)
        spoken = spoken.mid(spoken.size() - 120);
    QStringList all = staticTexts(block, 300);
    if (all.isEmpty())
        return std::nullopt;
    if (!speaker)
        speaker = all.takeFirst();
    if (spoken.isEmpty()) {
        for (const auto& each : all) {
            if (each != *speaker)
                spoken.append(each);
        }
    }
    const QString joined = spoken.join(QLatin1Char(' ')).simplified();
    const auto cleaned = CallNames::clean(*speaker);
    if (!cleaned || joined.isEmpty())
        return std::nullopt;
    return Caption { cleaned->name, joined, cleaned->isSelf };
}

// The newest blocks, oldest first.
template<CallTreeNode Node>
std::vector<Caption> captions(const Node& root, const CallMarkers::Meet& markers)
{
    using namespace CallTree;
    const auto region = captionRegion(root, markers);
    if (!region)
        return {};
    std::vector<Node> blocks = lastMatches(*region, maxCaptions, 3000,
        [&](const Node& each) { return hasAnyClass(each, markers.captionBlock); });
    if (blocks.empty()) {
        const QList<Node> children = region->children();
        for (qsizetype i = std::max<qsizetype>(0, children.size() - maxCaptions);
             i < children.size(); ++i)
            blocks.push_back(children.at(i));
    }
    std::vector<Caption> found;
    for (const auto& block : blocks) {
        if (auto made = caption(block, markers))
            found.push_back(*made);
    }
    return found;
}

template<CallTreeNode Node>
std::optional<Node> captionsButton(const Node& root, const CallMarkers::Meet& markers)
{
    using namespace CallTree;
    return firstMatch(root, 4000, [&](const Node& node) {
        return node.role() == Accessibility::Role::button
            && firstMatch(node, 20, [&](const Node& inner) {
                   return text(inner) == markers.captionsOffIcon;
               }).has_value();
    });
}

template<CallTreeNode Node>
bool captionsUnavailable(const Node& root, const CallMarkers::Meet& markers)
{
    using namespace CallTree;
    QStringList notices;
    for (const auto& notice :
        markers.captionsUnavailable.value_or(CallMarkers::defaultCaptionsUnavailable()))
        notices.append(notice.toLower());
    if (notices.isEmpty())
        return false;
    return firstMatch(root, 4000, [&](const Node& node) {
        const auto role = node.role();
        if (role != Accessibility::Role::button && role != Accessibility::Role::staticText)
            return false;
        const QString shown = text(node).value_or(QString()).toLower();
        return std::any_of(notices.cbegin(), notices.cend(),
            [&](const QString& notice) { return shown.contains(notice); });
    }).has_value();
}

} // namespace MeetReader
} // namespace lumavert
