#include "core/agent/ScreenPick.h"

#include "base/ContextHintSources.h"
#include "base/PrivateApps.h"

#include <cmath>

namespace lumavert::ScreenPick {
namespace {

// Half-open containment: the larger edges are outside.
bool containsPoint(const QRectF& rect, const QPointF& point)
{
    const QRectF r = rect.normalized();
    return point.x() >= r.left() && point.x() < r.left() + r.width() && point.y() >= r.top()
        && point.y() < r.top() + r.height();
}

double overlapArea(const QRectF& a, const QRectF& b)
{
    const QRectF meet = a.normalized().intersected(b.normalized());
    return meet.isValid() ? meet.width() * meet.height() : 0;
}

} // namespace

const QSet<QString>& systemAgents()
{
    static const QSet<QString> agents = { QStringLiteral("com.apple.SecurityAgent"),
        QStringLiteral("com.apple.LocalAuthentication.UIAgent"),
        QStringLiteral("polkit-gnome-authentication-agent-1"),
        QStringLiteral("org.kde.polkit-kde-authentication-agent-1"),
        QStringLiteral("polkit-kde-authentication-agent-1"),
        QStringLiteral("polkit-mate-authentication-agent-1"), QStringLiteral("lxpolkit"),
        QStringLiteral("xfce-polkit"), QStringLiteral("lxqt-policykit-agent"),
        QStringLiteral("gcr-prompter"), QStringLiteral("gcr4-prompter"), QStringLiteral("pinentry"),
        QStringLiteral("pinentry-gtk-2"), QStringLiteral("pinentry-gnome3"),
        QStringLiteral("pinentry-qt"), QStringLiteral("ssh-askpass"),
        QStringLiteral("ssh-askpass-gnome"), QStringLiteral("ksshaskpass"),
        QStringLiteral("org.kde.ksshaskpass") };
    return agents;
}

bool isSystemAgent(const QString& appID)
{
    if (appID.isEmpty())
        return false;
    if (systemAgents().contains(appID))
        return true;
    QString lower = appID.toLower();
    if (lower.endsWith(QLatin1String(".desktop")))
        lower.chop(8);
    if (systemAgents().contains(lower))
        return true;
    // Window classes and packaged ids spell the same helpers many ways ("Pinentry-gtk-2",
    // "org.gnupg.pinentry-qt"); a password prompt must never slip through on its spelling.
    const QString last = lower.section(QLatin1Char('.'), -1);
    return last.startsWith(QLatin1String("pinentry")) || lower.contains(QLatin1String("polkit"))
        || lower.contains(QLatin1String("policykit")) || lower.contains(QLatin1String("askpass"))
        || last == QLatin1String("gcr-prompter");
}

std::vector<int> byOverlap(const std::vector<QRectF>& displays,
    const std::optional<QRectF>& focusedWindow, const QPointF& pointer)
{
    std::vector<int> list;
    if (displays.empty())
        return list;
    if (focusedWindow) {
        int best = 0;
        double bestArea = -1;
        for (int i = 0; i < int(displays.size()); ++i) {
            const double area = overlapArea(displays[size_t(i)], *focusedWindow);
            if (area > bestArea) {
                bestArea = area;
                best = i;
            }
        }
        if (bestArea > 0)
            list.push_back(best);
    }
    for (int i = 0; i < int(displays.size()); ++i) {
        if (containsPoint(displays[size_t(i)], pointer)) {
            if (list.empty() || list.front() != i)
                list.push_back(i);
            return list;
        }
    }
    if (list.empty())
        list.push_back(0);
    return list;
}

std::optional<std::pair<int, int>> spot(const QPointF& point, const QRectF& screen)
{
    if (!(screen.width() > 0) || !(screen.height() > 0))
        return std::nullopt;
    const double left = screen.x();
    const double top = screen.y();
    if (point.x() < left || point.x() > left + screen.width() || point.y() < top
        || point.y() > top + screen.height())
        return std::nullopt;
    const int x = int(std::round((point.x() - left) / screen.width() * 1000));
    const int y = int(std::round((point.y() - top) / screen.height() * 1000));
    return std::pair { x, y };
}

std::pair<int, int> fitted(int width, int height, int greatestSide)
{
    const int m = std::max(width, height);
    if (m > 0 && m > greatestSide) {
        const double scale = double(greatestSide) / m;
        return { int(std::round(width * scale)), int(std::round(height * scale)) };
    }
    return { width, height };
}

bool skipsApp(const std::optional<QString>& bundleID, const QString& ownBundleID)
{
    if (!bundleID)
        return false;
    return *bundleID == ownBundleID || ContextHints::isPrivateApp(*bundleID)
        || isSystemAgent(*bundleID);
}

bool skipsWindow(const std::optional<QString>& bundleID, const std::optional<QString>& title,
    const QString& ownBundleID)
{
    if (bundleID && skipsApp(bundleID, ownBundleID))
        return true;
    return title && ContextHints::isPrivateWindow(*title);
}

} // namespace lumavert::ScreenPick
