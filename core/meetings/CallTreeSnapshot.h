#pragma once

#include "base/Json.h"
#include "base/Text.h"
#include "core/meetings/CallTreeNode.h"

#include <QJsonObject>
#include <QList>

#include <optional>
#include <vector>

namespace lumavert {

// A stored copy of a call window's tree: the readers run over it as over a live one, and test
// fixtures are written as its JSON. Copies share their children; destroying, comparing and
// capturing never recurse, so a very deep tree is safe.
struct CallTreeSnapshot
{
    std::optional<Accessibility::Role> m_role;
    QStringList m_classes;
    std::optional<QString> m_identifier;
    std::optional<QString> m_value;
    std::optional<QString> m_title;
    std::optional<QString> m_label;
    std::optional<QString> m_url;
    QList<CallTreeSnapshot> m_children;

    CallTreeSnapshot() = default;
    CallTreeSnapshot(const CallTreeSnapshot&) = default;
    CallTreeSnapshot(CallTreeSnapshot&&) noexcept = default;
    CallTreeSnapshot& operator=(const CallTreeSnapshot&) = default;
    CallTreeSnapshot& operator=(CallTreeSnapshot&&) noexcept = default;
    ~CallTreeSnapshot();

    std::optional<Accessibility::Role> role() const { return m_role; }
    QStringList classes() const { return m_classes; }
    std::optional<QString> identifier() const { return m_identifier; }
    std::optional<QString> value() const { return m_value; }
    std::optional<QString> title() const { return m_title; }
    std::optional<QString> label() const { return m_label; }
    std::optional<QString> url() const { return m_url; }
    QList<CallTreeSnapshot> children() const { return m_children; }

    // All fields equal, children compared in order.
    bool operator==(const CallTreeSnapshot& other) const;

    // Copies a tree reading at most `maxNodes` nodes (the root always), the children of levels
    // below `maxDepth` only (the root is level 0), and keeping `maxText` characters of the
    // identifier, value, title and label, a longer text ending in "…"; empty texts are dropped.
    template<CallTreeNode Node>
    static CallTreeSnapshot capture(const Node& root, int maxNodes, int maxDepth, int maxText);

    // Roles are written with the accessibility names the fixtures use ("AXStaticText"); a name
    // this build does not know reads as the role `other`.
    // Recurses: meant for trees of a bounded depth, as captures are.
    QJsonObject toJson() const;
    static Json::Result<CallTreeSnapshot> fromJson(const QJsonObject& object);
    static QString roleName(Accessibility::Role role);
    static Accessibility::Role roleFromName(const QString& name);

private:
    static std::optional<QString> cut(const std::optional<QString>& text, int maxText);
    template<CallTreeNode Node> static CallTreeSnapshot fields(const Node& node, int maxText);
};

static_assert(CallTreeNode<CallTreeSnapshot>);

template<CallTreeNode Node> CallTreeSnapshot CallTreeSnapshot::fields(const Node& node, int maxText)
{
    CallTreeSnapshot copy;
    copy.m_role = node.role();
    copy.m_classes = node.classes();
    copy.m_url = node.url();
    copy.m_identifier = cut(node.identifier(), maxText);
    copy.m_value = cut(node.value(), maxText);
    copy.m_title = cut(node.title(), maxText);
    copy.m_label = cut(node.label(), maxText);
    return copy;
}

template<CallTreeNode Node>
CallTreeSnapshot CallTreeSnapshot::capture(
    const Node& root, int maxNodes, int maxDepth, int maxText)
{
    struct Frame
    {
        CallTreeSnapshot built;
        QList<Node> children;
        qsizetype next = 0;
        int level = 0;
    };
    auto open = [&](const Node& node, int level) {
        Frame frame { {}, level < maxDepth ? node.children() : QList<Node> {}, 0, level };
        frame.built = fields(node, maxText);
        return frame;
    };
    // One counter for the whole capture, tested before each child only: the root always counts.
    int counted = 1;
    std::vector<Frame> frames;
    frames.push_back(open(root, 0));
    while (true) {
        Frame& top = frames.back();
        if (top.next < top.children.size() && counted < maxNodes) {
            const Node child = top.children.at(top.next++);
            ++counted;
            const int level = top.level + 1;
            frames.push_back(open(child, level));
            continue;
        }
        CallTreeSnapshot done = std::move(top.built);
        frames.pop_back();
        if (frames.empty())
            return done;
        frames.back().built.m_children.append(std::move(done));
    }
}

} // namespace lumavert
