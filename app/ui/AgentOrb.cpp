#include "app/ui/AgentOrb.h"

#include "app/ui/PaintKit.h"
#include "app/ui/ThemeRuntime.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace lumavert {

double AgentOrb::radius(double size, double level, bool still)
{
    const double half = std::max(0.0, size) / 2;
    if (still)
        return half * 0.86;
    const double l = std::clamp(std::isfinite(level) ? level : 0.0, 0.0, 1.0);
    return half * (0.72 + 0.28 * l);
}

double AgentOrb::turn(double t, bool thinking, bool still)
{
    if (still)
        return 0;
    return std::fmod(t * (thinking ? 150.0 : 50.0), 360.0);
}

AgentOrb::AgentOrb(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitWidth(m_size);
    setImplicitHeight(m_size);
    changed();
}

void AgentOrb::paint(QPainter* painter)
{
    const double t = std::isnan(m_frameTime) ? PaintKit::referenceSeconds() : m_frameTime;
    const double r = radius(std::min({ m_size, width(), height() }), m_level, still());
    if (r <= 0)
        return;
    const QPointF centre(width() / 2, height() / 2);
    const QRectF sphere(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);

    // A thinking orb wears a faint halo just outside the sphere.
    if (m_thinking) {
        const double halo = std::min(width(), height()) / 2;
        QRadialGradient glow(centre, halo);
        glow.setColorAt(r / halo * 0.9, ThemeRuntime::aiColor(0.5, 0.45));
        glow.setColorAt(1, ThemeRuntime::aiColor(0.5, 0));
        painter->setBrush(glow);
        painter->drawEllipse(centre, halo, halo);
    }

    painter->setBrush(PaintKit::closedConic(centre, turn(t, m_thinking, still()),
        ThemeRuntime::aiColors().isEmpty() ? QList<QColor> { Qt::white }
                                           : ThemeRuntime::aiColors()));
    painter->drawEllipse(sphere);

    // Light from the upper left, and a darker limb, make the disc read as a sphere.
    QRadialGradient light(centre - QPointF(r * 0.35, r * 0.4), r * 1.25);
    light.setColorAt(0, QColor(255, 255, 255, m_dark ? 150 : 170));
    light.setColorAt(0.45, QColor(255, 255, 255, 25));
    light.setColorAt(1, QColor(0, 0, 0, m_dark ? 70 : 40));
    painter->setBrush(light);
    painter->drawEllipse(sphere);
}

void AgentOrb::setLevel(double level)
{
    m_level = level;
    changed();
}

void AgentOrb::setThinking(bool thinking)
{
    m_thinking = thinking;
    changed();
}

void AgentOrb::setSize(double size)
{
    m_size = size;
    setImplicitWidth(size);
    setImplicitHeight(size);
    changed();
}

void AgentOrb::setReduceMotion(bool reduce)
{
    m_reduceMotion = reduce;
    changed();
}

void AgentOrb::setSnapshotMode(bool snapshot)
{
    m_snapshotMode = snapshot;
    changed();
}

void AgentOrb::setDark(bool dark)
{
    m_dark = dark;
    changed();
}

void AgentOrb::setFrameTime(double t)
{
    m_frameTime = t;
    changed();
}

void AgentOrb::changed()
{
    m_timeline.follow();
    update();
    emit inputsChanged();
}

} // namespace lumavert
