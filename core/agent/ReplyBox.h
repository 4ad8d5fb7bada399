#pragma once

#include "platform/Accessibility.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace lumavert::ReplyBox {

// A text field of a chat window as accessibility reports it.
struct Field
{
    Accessibility::Role role = Accessibility::Role::other;
    // Placeholder, description, title and help joined with spaces.
    QString label;
    // Screen coordinates, origin at the top left; empty when the element reports none.
    QRectF frame;

    bool operator==(const Field&) const = default;
};

// Roles a message can be written in; search and password fields are not among them.
bool isFieldRole(Accessibility::Role role);
const QStringList& skipWords();
const QStringList& replyWords();

bool isCandidate(const std::optional<Field>& field);
std::pair<int, double> fieldScore(int index, const Field& field);
// The index of the box a message is written in, or none.
std::optional<int> bestField(const std::vector<Field>& fields);

} // namespace lumavert::ReplyBox
