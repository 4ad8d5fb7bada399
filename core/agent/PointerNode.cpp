#include "core/agent/PointerNode.h"

#include "core/base/AgentTextRules.h"

namespace lumavert {
namespace PointerBlock {
namespace {

constexpr double widthRatio = 0.85;

bool hasSubrole(const PointerNode& node, const QString& subrole)
{
    return node.subrole && *node.subrole == subrole;
}

} // namespace

const QSet<QString>& blockRoles()
{
    static const QSet<QString> roles
        = { QStringLiteral("AXListItem"), QStringLiteral("AXRow"), QStringLiteral("AXHeading") };
    return roles;
}

const QSet<QString>& containerRoles()
{
    static const QSet<QString> roles = { QStringLiteral("AXWebArea"), QStringLiteral("AXWindow"),
        QStringLiteral("AXScrollArea") };
    return roles;
}

int choose(const std::vector<PointerNode>& chain)
{
    const int count = int(chain.size());
    if (count == 0)
        return 0;
    const QString landmark = QStringLiteral("AXLandmarkRegion");
    const QString article = QStringLiteral("AXDocumentArticle");

    int i = 0;
    if (count >= 2 && chain[0].role == QLatin1String("AXStaticText")
        && !containerRoles().contains(chain[1].role) && !hasSubrole(chain[1], landmark))
        i = 1;

    while (i + 1 < count) {
        const PointerNode& node = chain[size_t(i)];
        const PointerNode& parent = chain[size_t(i + 1)];
        if (node.role == QLatin1String("AXCell") && parent.role == QLatin1String("AXRow")) {
            ++i;
            break;
        }
        if (blockRoles().contains(node.role) || hasSubrole(node, article)
            || node.role != QLatin1String("AXGroup") || node.width >= widthRatio * parent.width
            || containerRoles().contains(parent.role) || hasSubrole(parent, landmark))
            break;
        ++i;
    }

    for (int k = i + 1; k <= i + 2 && k < count; ++k) {
        if (hasSubrole(chain[size_t(k)], article)) {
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
