#pragma once

#include "core/meetings/CallMarkers.h"
#include "core/meetings/CallNames.h"
#include "core/meetings/CallTreeNode.h"
#include "core/meetings/MeetReader.h"

#include <vector>

namespace lumavert {

// Reads a Microsoft Teams call, in the application or a browser: participants as menu items
// or the user's own image, whose labels list the name and states separated by ", ", and the
// captions as a labelled region of lines. Pure functions; every walk keeps its node budget.
namespace TeamsReader {

template<CallTreeNode Node> bool isCandidate(const Node& node)
{
    const auto role = node.role();
    return role == Accessibility::Role::menuItem || role == Accessibility::Role::image;
}

template<CallTreeNode Node>
bool hasTileBackground(const Node& node, const CallMarkers::Teams& markers)
{
    const QStringList classes = node.classes();
    return std::any_of(classes.cbegin(), classes.cend(), [&](const QString& name) {
        return std::any_of(markers.tileBackgroundPrefix.cbegin(),
            markers.tileBackgroundPrefix.cend(),
            [&](const QString& prefix) { return name.startsWith(prefix); });
    });
}

template<CallTreeNode Node> bool isSpeaking(const Node& node, const CallMarkers::Teams& markers)
{
    return CallTree::hasAnyClass(node, markers.speaking)
        || CallTree::firstMatch(node, 200, [&](const Node& each) {
               return CallTree::hasAnyClass(each, markers.speaking);
           }).has_value();
}

template<CallTreeNode Node>
std::vector<CallTile> tiles(const Node& root, const CallMarkers::Teams& markers)
{
    using namespace CallTree;
    std::vector<CallTile> built;
    auto existing = [&](const QString& name) {
        return std::find_if(
            built.begin(), built.end(), [&](const CallTile& tile) { return tile.name == name; });
    };
    for (const auto& node : allMatches(root, 20000, isCandidate<Node>)) {
        const QString label = node.label().value_or(node.title().value_or(QString()));
        if (label.isEmpty())
            continue;
        const QStringList parts = label.split(QStringLiteral(", "));
        const bool mutedFlag = std::any_of(parts.cbegin(), parts.cend(), [&](const QString& part) {
            return std::any_of(markers.mutedWord.cbegin(), markers.mutedWord.cend(),
                [&](const QString& word) { return part.toLower() == word.toLower(); });
        });

        if (node.role() == Accessibility::Role::image) {
            const bool self = std::any_of(markers.selfLabel.cbegin(), markers.selfLabel.cend(),
                [&](const QString& prefix) { return label.startsWith(prefix); });
            if (!self || parts.size() < 2)
                continue;
            const auto name = CallNames::clean(parts.at(1));
            if (!name)
                continue;
            const bool speaking = isSpeaking(node, markers);
            if (auto same = existing(name->name); same != built.end()) {
                same->speaking = same->speaking || speaking;
                same->muted = mutedFlag;
                same->isSelf = true;
            } else {
                built.push_back(CallTile { name->name, speaking, mutedFlag, true });
            }
            continue;
        }

        const bool tile = std::any_of(markers.tileLabel.cbegin(), markers.tileLabel.cend(),
                              [&](const QString& word) { return label.contains(word); })
            || firstMatch(node, 60, [&](const Node& each) {
                   return hasTileBackground(each, markers);
               }).has_value();
        if (!tile)
            continue;
        if (const auto identifier = node.identifier(); identifier && !identifier->isEmpty())
            continue;
        const auto name = CallNames::clean(parts.first());
        if (!name)
            continue;
        const bool speaking = isSpeaking(node, markers);
        const bool hasStates = parts.size() >= 2;
        if (auto same = existing(name->name); same != built.end()) {
            same->speaking = same->speaking || speaking;
            if (hasStates)
                same->muted = mutedFlag;
        } else {
            built.push_back(CallTile { name->name, speaking, hasStates && mutedFlag, false });
        }
    }
    return built;
}

template<CallTreeNode Node> bool isCaptionRegion(const Node& node, const QStringList& words)
{
    const QString label = node.label().value_or(QString()).toLower();
    return !label.isEmpty() && words.contains(label);
}

template<CallTreeNode Node> std::optional<MeetReader::Caption> caption(const Node& line)
{
    QStringList texts = CallTree::staticTexts(line, 40);
    if (texts.size() < 2)
        return std::nullopt;
    const auto name = CallNames::clean(texts.takeFirst());
    if (!name)
        return std::nullopt;
    const QString text = texts.join(QLatin1Char(' ')).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return MeetReader::Caption { name->name, text, name->isSelf };
}

template<CallTreeNode Node>
std::vector<MeetReader::Caption> captions(const Node& root, const CallMarkers::Teams& markers)
{
    using namespace CallTree;
    QStringList words;
    for (const auto& word : markers.captionRegion)
        words.append(word.toLower());
    const auto region
        = firstMatch(root, 20000, [&](const Node& node) { return isCaptionRegion(node, words); });
    if (!region)
        return {};
    std::vector<MeetReader::Caption> found;
    for (const auto& line : allMatches(*region, 4000,
             [&](const Node& node) { return hasAnyClass(node, markers.captionLine); })) {
        if (auto made = caption(line))
            found.push_back(*made);
    }
    return found;
}

} // namespace TeamsReader
} // namespace lumavert
