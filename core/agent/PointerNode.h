#pragma once

#include "platform/Accessibility.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace lumavert {

// One element of the chain from the element under the pointer up through its ancestors.
struct PointerNode
{
    Accessibility::Role role = Accessibility::Role::other;
    double width = 0; // points; 0 without a frame
    int textLength = 0;

    bool operator==(const PointerNode&) const = default;
};

namespace PointerBlock {

constexpr int maxText = 2000;
constexpr int maxArticle = 1500;
// Elements that are a block of text of their own: the climb stops at them.
bool isBlock(Accessibility::Role role);
// Elements that hold a whole page or window: the climb never reaches them.
bool isContainer(Accessibility::Role role);

// The index in the chain (node 0 under the pointer, each next node the parent) of the block of
// text the user means.
int choose(const std::vector<PointerNode>& chain);

} // namespace PointerBlock

namespace PointerIntent {

bool covers(const std::optional<QRectF>& frame, const QPointF& point);
// A selection always wins over the pointer.
std::optional<QString> pointedText(const std::optional<QString>& pointed,
    const std::optional<QString>& selection, bool pointerMeant);

} // namespace PointerIntent

} // namespace lumavert
