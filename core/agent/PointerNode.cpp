#include "core/agent/PointerNode.h"

#include "base/AgentTextRules.h"

namespace lumavert {
namespace PointerBlock {
namespace {

using Role = Accessibility::Role;

constexpr double widthRatio = 0.85;

} // namespace

bool isBlock(Role role)
{
    return role == Role::listItem || role == Role::row || role == Role::heading;
}

bool isContainer(Role role)
{
    return role == Role::webArea || role == Role::window || role == Role::scrollArea;
}

int choose(const std::vector<PointerNode>& chain)
{
    const int count = int(chain.size());
    if (count == 0)
        return 0;
    int i = 0;
    if (count >= 2 && chain[0].role == Role::staticText && !isContainer(chain[1].role)
        && chain[1].role != Role::landmark)
        i = 1;

    while (i + 1 < count) {
        const PointerNode& node = chain[size_t(i)];
        const PointerNode& parent = chain[size_t(i + 1)];
        if (node.role == Role::cell && parent.role == Role::row) {
            ++i;
            break;
        }
        if (isBlock(node.role) || node.role != Role::group
            || node.width >= widthRatio * parent.width || isContainer(parent.role)
            || parent.role == Role::landmark)
            break;
        ++i;
    }

    for (int k = i + 1; k <= i + 2 && k < count; ++k) {
        if (chain[size_t(k)].role == Role::article) {
            if (chain[size_t(k)].textLength <= maxArticle)
                i = k;
            break;
        }
    }

    for (int k = i; k >= 1; --k) {
        if (chain[size_t(k)].textLength <= maxText)
            return k;
    }
    return 0;
}

} // namespace PointerBlock

namespace PointerIntent {

bool covers(const std::optional<QRectF>& frame, const QPointF& point)
{
    constexpr double slack = 2;
    if (!frame || frame->width() <= slack || frame->height() <= slack)
        return false;
    const QRectF grown = frame->adjusted(-slack, -slack, slack, slack);
    // Half-open: the smaller edges are inside, the larger ones outside.
    return point.x() >= grown.left() && point.x() < grown.left() + grown.width()
        && point.y() >= grown.top() && point.y() < grown.top() + grown.height();
}

std::optional<QString> pointedText(const std::optional<QString>& pointed,
    const std::optional<QString>& selection, bool pointerMeant)
{
    if (!pointerMeant)
        return std::nullopt;
    if (selection && !AgentTextRules::trimWhiteAndLineBreaks(*selection).isEmpty())
        return std::nullopt;
    return pointed;
}

} // namespace PointerIntent
} // namespace lumavert
