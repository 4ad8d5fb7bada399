#pragma once

#include "core/meetings/CallMarkers.h"
#include "core/meetings/CallNames.h"
#include "core/meetings/CallTreeNode.h"
#include "core/meetings/MeetReader.h"

#include <QSet>

#include <vector>

namespace lumavert {

// Reads a Zoom call: the application's meeting window (tiles as labelled tab groups, captions
// as a table) and the web client (page elements with class names). Zoom never marks the user,
// so nothing here is the user's. Pure functions; every walk keeps its node budget.
namespace ZoomReader {

struct Entry
{
    QString name;
    bool muted = false;
};

template<CallTreeNode Node>
std::optional<Entry> entry(const Node& tabGroup, const CallMarkers::Zoom& markers)
{
    const auto label = tabGroup.label();
    if (!label)
        return std::nullopt;
    QStringList parts = label->split(QStringLiteral(", "));
    const auto name = CallNames::clean(parts.takeFirst());
    if (!name)
        return std::nullopt;
    const QString rest = parts.join(QStringLiteral(", ")).toLower();
    const bool muted = !parts.isEmpty()
        && std::any_of(markers.mutedWords.cbegin(), markers.mutedWords.cend(),
            [&](const QString& word) { return rest.contains(word.toLower()); });
    return Entry { name->name, muted };
}

template<CallTreeNode Node>
std::vector<CallTile> tiles(const Node& root, const CallMarkers::Zoom& markers)
{
    using namespace CallTree;
    std::vector<Entry> entries;
    for (const auto& node : allMatches(root, 2000, [](const Node& each) {
             return each.role() == Accessibility::Role::tabGroup && each.label().has_value();
         })) {
        if (auto made = entry(node, markers))
            entries.push_back(*made);
    }
    if (entries.empty())
        return {};

    // The first tab group repeats a participant shown again further on: the one in front.
    std::optional<QString> front;
    if (std::any_of(entries.cbegin() + 1, entries.cend(),
            [&](const Entry& each) { return each.name == entries.front().name; }))
        front = entries.front().name;

    QSet<QString> talking;
    for (const auto& shown : staticTexts(root, 2000)) {
        for (const auto& prefix : markers.talkingPrefix) {
            if (!shown.startsWith(prefix))
                continue;
            if (auto name = CallNames::clean(shown.mid(prefix.size())))
                talking.insert(name->name);
            break;
        }
    }

    std::optional<QString> onlyUnmuted;
    if (!front) {
        QSet<QString> unmuted;
        for (const auto& each : entries) {
            if (!each.muted)
                unmuted.insert(each.name);
        }
        if (unmuted.size() == 1)
            onlyUnmuted = *unmuted.cbegin();
    }

    std::vector<CallTile> built;
    for (std::size_t i = front ? 1 : 0; i < entries.size(); ++i) {
        const auto& each = entries[i];
        if (std::any_of(built.cbegin(), built.cend(),
                [&](const CallTile& tile) { return tile.name == each.name; }))
            continue;
        const bool speaking
            = (each.name == front || each.name == onlyUnmuted || talking.contains(each.name))
            && !each.muted;
        built.push_back(CallTile { each.name, speaking, each.muted, false });
    }
    return built;
}

// Each of the table's rows as its texts; rows of fewer than two texts are left out.
template<CallTreeNode Node> std::vector<QStringList> rows(const Node& table)
{
    std::vector<QStringList> found;
    for (const auto& child : table.children()) {
        QStringList texts = CallTree::staticTexts(child, 20);
        if (texts.size() >= 2)
            found.push_back(std::move(texts));
    }
    return found;
}

template<CallTreeNode Node> bool isCaptionTable(const Node& table, const CallMarkers::Zoom& markers)
{
    const auto label = table.label();
    return label && markers.captionTable.contains(*label);
}

template<CallTreeNode Node>
bool rowsStartWithTileNames(const Node& table, const QSet<QString>& names)
{
    const auto found = rows(table);
    return !found.empty() && !names.isEmpty()
        && std::all_of(found.cbegin(), found.cend(),
            [&](const QStringList& row) { return names.contains(row.first()); });
}

template<CallTreeNode Node>
std::vector<MeetReader::Caption> captions(
    const std::vector<CallTile>& tiles, const Node& root, const CallMarkers::Zoom& markers)
{
    using namespace CallTree;
    QSet<QString> names;
    for (const auto& tile : tiles)
        names.insert(tile.name);
    const auto tables = allMatches(
        root, 2000, [](const Node& each) { return each.role() == Accessibility::Role::table; });
    auto table = std::find_if(tables.cbegin(), tables.cend(),
        [&](const Node& each) { return isCaptionTable(each, markers); });
    if (table == tables.cend())
        table = std::find_if(tables.cbegin(), tables.cend(),
            [&](const Node& each) { return rowsStartWithTileNames(each, names); });
    if (table == tables.cend())
        return {};
    std::vector<MeetReader::Caption> found;
    for (const auto& row : rows(*table)) {
        const auto name = CallNames::clean(row.first());
        const QString text = row.mid(1).join(QLatin1Char(' ')).trimmed();
        if (name && !text.isEmpty())
            found.push_back(MeetReader::Caption { name->name, text, false });
    }
    return found;
}

template<CallTreeNode Node>
std::vector<CallTile> webTiles(const Node& root, const CallMarkers::Zoom& markers)
{
    using namespace CallTree;
    std::vector<CallTile> built;
    for (const auto& node : allMatches(
             root, 6000, [&](const Node& each) { return hasAnyClass(each, markers.webTile); })) {
        std::optional<CallNames::Cleaned> name;
        for (const auto& shown : staticTexts(node, 60)) {
            if (auto cleaned = CallNames::clean(shown))
                name = cleaned;
        }
        if (!name)
            continue;
        const bool speaking = hasAnyClass(node, markers.webSpeaking);
        const auto same = std::find_if(built.begin(), built.end(),
            [&](const CallTile& tile) { return tile.name == name->name; });
        if (same != built.end())
            same->speaking = same->speaking || speaking;
        else
            built.push_back(CallTile { name->name, speaking, false, false });
    }
    return built;
}

template<CallTreeNode Node>
std::optional<MeetReader::Caption> webCaption(const Node& line, const QString& speaker)
{
    const QString text = CallTree::staticTexts(line, 40).join(QLatin1Char(' ')).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return MeetReader::Caption { speaker, text, false };
}

// Captions of the web client carry the empty speaker unless exactly one tile speaks.
template<CallTreeNode Node>
std::vector<MeetReader::Caption> webCaptions(
    const std::vector<CallTile>& tiles, const Node& root, const CallMarkers::Zoom& markers)
{
    using namespace CallTree;
    const auto box = firstMatch(
        root, 6000, [&](const Node& each) { return hasAnyClass(each, markers.webCaption); });
    if (!box)
        return {};
    QStringList speaking;
    for (const auto& tile : tiles) {
        if (tile.speaking)
            speaking.append(tile.name);
    }
    const QString speaker = speaking.size() == 1 ? speaking.first() : QString();
    std::vector<MeetReader::Caption> found;
    for (const auto& child : box->children()) {
        if (auto made = webCaption(child, speaker))
            found.push_back(*made);
    }
    return found;
}

} // namespace ZoomReader
} // namespace lumavert
