#pragma once

#include "core/meetings/CallTreeSnapshot.h"

#include <QFile>
#include <QJsonDocument>

#include <memory>

namespace lumavert::test {

// Small builders for the call-window trees the reader tests walk.
inline CallTreeSnapshot element(std::optional<Accessibility::Role> role, QStringList classes = {},
    QList<CallTreeSnapshot> children = {})
{
    CallTreeSnapshot node;
    node.m_role = role;
    node.m_classes = std::move(classes);
    node.m_children = std::move(children);
    return node;
}

inline CallTreeSnapshot group(QStringList classes, QList<CallTreeSnapshot> children = {})
{
    return element(Accessibility::Role::group, std::move(classes), std::move(children));
}

inline CallTreeSnapshot staticText(const QString& value, QStringList classes = {})
{
    CallTreeSnapshot node = element(Accessibility::Role::staticText, std::move(classes));
    node.m_value = value;
    return node;
}

inline CallTreeSnapshot labelled(
    Accessibility::Role role, const QString& label, QList<CallTreeSnapshot> children = {})
{
    CallTreeSnapshot node = element(role, {}, std::move(children));
    node.m_label = label;
    return node;
}

// A snapshot that counts the nodes a walk reads (their roles, and their children: every visited
// node has its children read), to show what a budget lets it touch.
class CountingNode
{
public:
    CountingNode(CallTreeSnapshot snapshot, std::shared_ptr<int> reads,
        std::shared_ptr<int> childReads = std::make_shared<int>(0))
        : m_snapshot(std::move(snapshot))
        , m_reads(std::move(reads))
        , m_childReads(std::move(childReads))
    {
    }
    std::optional<Accessibility::Role> role() const
    {
        ++*m_reads;
        return m_snapshot.role();
    }
    QStringList classes() const { return m_snapshot.classes(); }
    std::optional<QString> identifier() const { return m_snapshot.identifier(); }
    std::optional<QString> value() const { return m_snapshot.value(); }
    std::optional<QString> title() const { return m_snapshot.title(); }
    std::optional<QString> label() const { return m_snapshot.label(); }
    std::optional<QString> url() const { return m_snapshot.url(); }
    QList<CountingNode> children() const
    {
        ++*m_childReads;
        QList<CountingNode> wrapped;
        for (const auto& child : m_snapshot.children())
            wrapped.append(CountingNode(child, m_reads, m_childReads));
        return wrapped;
    }

private:
    CallTreeSnapshot m_snapshot;
    std::shared_ptr<int> m_reads;
    std::shared_ptr<int> m_childReads;
};

// A snapshot stored under tests/core/meetings/fixtures/calls/.
inline CallTreeSnapshot fixture(const QString& name)
{
    QFile file(QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/core/meetings/fixtures/calls/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return CallTreeSnapshot::fromJson(QJsonDocument::fromJson(file.readAll()).object())
        .value_or(CallTreeSnapshot {});
}

} // namespace lumavert::test
