#pragma once

#include "core/meetings/CallTreeSnapshot.h"

#include <QFile>
#include <QJsonDocument>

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
