#include "app/ui/AgentOrb.h"

#include "app/ui/PaintKit.h"
#include "app/ui/ThemeRuntime.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace lumavert {
namespace {

constexpr double springResponse = 0.12;
constexpr double springDamping = 0.7;
constexpr double breathPeriod = 0.7;
constexpr double breathLow = 0.97;
constexpr double breathHigh = 1.04;
constexpr double breathSettle = 0.25;

double easeInOut(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(M_PI * x);
}

double clamped(double level)
{
    return std::clamp(std::isfinite(level) ? level : 0.0, 0.0, 1.0);
}

double turnOf(double t, double period)
{
    if (!std::isfinite(t) || t <= 0)
        return 0;
    return 360.0 * std::fmod(t, period) / period;
}

// The stop loop: the palette's AI stops, opaque; white when the palette has none.
QList<QColor> stopLoop()
{
    QList<QColor> colours;
    for (QColor colour : ThemeRuntime::aiColors()) {
        colour.setAlphaF(1);
        colours << colour;
    }
    if (colours.isEmpty())
        colours << Qt::white;
    return colours;
}

std::atomic<int> blurredCount { 0 };

// A disc of `radius` filled with `brush` and blurred by `blur`, at `scale` pixels per point, on a
// square image with room for the blur.
QImage blurredDisc(double radius, const QBrush& brush, double blur, double scale)
{
    const double pad = std::ceil(blur * 1.5) + 1;
    const int side = int(std::ceil((radius + pad) * 2 * scale));
    if (side <= 0 || radius <= 0)
        return {};
    ++blurredCount;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter disc(&image);
        disc.setRenderHint(QPainter::Antialiasing);
        disc.scale(scale, scale);
        const QPointF middle(side / scale / 2, side / scale / 2);
        disc.translate(middle);
        disc.setPen(Qt::NoPen);
        disc.setBrush(brush);
        disc.drawEllipse(QPointF(0, 0), radius, radius);
    }
    PaintKit::blur(image, blur * scale);
    return image;
}

// `image`, made at `scale` pixels per point, drawn centred on `centre`, turned by `degrees` and
// scaled by `zoom`.
void drawDisc(QPainter* painter, const QImage& image, double scale, const QPointF& centre,
    double degrees, double zoom)
{
    if (image.isNull())
        return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(centre);
    painter->rotate(degrees);
    painter->scale(zoom, zoom);
    const double drawn = image.width() / scale;
    painter->drawImage(QRectF(-drawn / 2, -drawn / 2, drawn, drawn), image);
    painter->restore();
}

} // namespace

AgentOrb::Layers AgentOrb::layers(const Inputs& in)
{
    const double s = clamped(in.smoothed);
    const double mix = std::clamp(in.thinking, 0.0, 1.0);
    const double slow = in.motionOff ? 0 : in.slowTurn;
    const double fast = in.motionOff ? 0 : in.fastTurn;
    const double rim = in.motionOff ? 0 : in.rimTurn;
    const double breath = in.motionOff ? 1 : in.breath;
    Layers layers;
    layers.ringRotation = -slow;
    layers.ringScale = 1 + 0.35 * s;
    layers.ringOpacity = (1 - mix) * 0.8 * s;
    layers.swirlBlur = 0.14 * in.size;
    layers.slowRotation = slow;
    layers.fastRotation = fast;
    layers.fastOpacity = mix;
    layers.highlightCentre = QPointF(0.36 * in.size, 0.30 * in.size);
    layers.highlightRadius = 0.55 * in.size;
    layers.arcRotation = rim;
    layers.arcOpacity = mix;
    // Thinking, the sphere breathes alone; listening, it swells with the voice too.
    layers.orbScale = in.motionOff ? 1 : breath * (1 + 0.18 * s * (1 - mix));
    layers.glowScale = breath;
    layers.glowBlur = 0.35 * in.size;
    return layers;
}

double AgentOrb::slowTurn(double t)
{
    return turnOf(t, 8);
}

double AgentOrb::fastTurn(double t)
{
    return turnOf(t, 1.6);
}

double AgentOrb::rimTurn(double t)
{
    return turnOf(t, 1.2);
}

double AgentOrb::breathThinking(double elapsed)
{
    if (!(elapsed > 0))
        return breathLow;
    const double phase = elapsed / breathPeriod;
    const double cycle = std::floor(phase);
    const double within = phase - cycle;
    // Up on even cycles, back down on odd ones.
    const double up = std::fmod(cycle, 2.0) == 0 ? within : 1 - within;
    return breathLow + (breathHigh - breathLow) * easeInOut(up);
}

double AgentOrb::breathSettling(double from, double elapsed)
{
    const double x = std::clamp(elapsed / breathSettle, 0.0, 1.0);
    const double eased = 1 - (1 - x) * (1 - x);
    return from + (1 - from) * eased;
}

double AgentOrb::springValue(double from, double velocity, double target, double elapsed)
{
    if (!(elapsed > 0))
        return from;
    const double omega = 2 * M_PI / springResponse;
    const double decay = springDamping * omega;
    const double damped = omega * std::sqrt(1 - springDamping * springDamping);
    const double a = from - target;
    const double b = (velocity + decay * a) / damped;
    return target
        + std::exp(-decay * elapsed)
        * (a * std::cos(damped * elapsed) + b * std::sin(damped * elapsed));
}

double AgentOrb::springVelocity(double from, double velocity, double target, double elapsed)
{
    if (!(elapsed > 0))
        return velocity;
    const double omega = 2 * M_PI / springResponse;
    const double decay = springDamping * omega;
    const double damped = omega * std::sqrt(1 - springDamping * springDamping);
    const double a = from - target;
    const double b = (velocity + decay * a) / damped;
    const double c = std::cos(damped * elapsed);
    const double s = std::sin(damped * elapsed);
    return std::exp(-decay * elapsed)
        * ((-decay * a + damped * b) * c + (-decay * b - damped * a) * s);
}

AgentOrb::AgentOrb(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitWidth(m_size * 2);
    setImplicitHeight(m_size * 2);
    m_start = now();
    changed();
}

double AgentOrb::now() const
{
    return std::isnan(m_frameTime) ? PaintKit::referenceSeconds() : m_frameTime;
}

AgentOrb::Inputs AgentOrb::inputsAt(double t) const
{
    Inputs in;
    in.size = m_size;
    in.motionOff = still();
    in.smoothed
        = clamped(springValue(m_springFrom, m_springVelocity, m_springTarget, t - m_levelAt));
    const double target = m_thinking ? 1 : 0;
    const double eased = easeInOut((t - m_thinkingAt) / thinkingEase);
    in.thinking = m_mixFrom + (target - m_mixFrom) * eased;
    // A set frame time is the orb's own clock; the real one counts from when it appeared.
    const double since = std::isnan(m_frameTime) ? t - m_start : t;
    in.slowTurn = slowTurn(since);
    in.fastTurn = fastTurn(since);
    in.rimTurn = rimTurn(since);
    in.breath = m_thinking ? breathThinking(t - m_thinkingAt)
                           : breathSettling(m_breathFrom, t - m_thinkingAt);
    return in;
}

void AgentOrb::paint(QPainter* painter)
{
    const double size = std::min({ m_size, width(), height() });
    if (size <= 0)
        return;
    Inputs in = inputsAt(now());
    in.size = size;
    // A picture at a set time shows where the level spring and the thinking ease end.
    if (!std::isnan(m_frameTime)) {
        in.smoothed = m_springTarget;
        in.thinking = m_thinking ? 1 : 0;
    }
    const Layers l = layers(in);
    const QList<QColor> loop = stopLoop();
    const double scale
        = std::max(1.0, painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
    const QPointF centre(width() / 2, height() / 2);
    const double r = size / 2;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);

    // The glow behind it. The blurred discs are made once per look: from frame to frame they only
    // turn and scale, as the layers they stand for do after their blur.
    const QColor glow = ThemeRuntime::aiColor(0.6, 0.55);
    QString colours = glow.name(QColor::HexArgb);
    for (const QColor& colour : loop)
        colours += colour.name(QColor::HexArgb);
    const QString look = QStringLiteral("%1 %2 %3 %4 %5 ")
                             .arg(r)
                             .arg(l.glowBlur)
                             .arg(l.swirlBlur)
                             .arg(scale)
                             .arg(colours);
    if (look != m_discLook) {
        m_discLook = look;
        m_glowDisc = blurredDisc(r, glow, l.glowBlur, scale);
        m_swirlDisc = blurredDisc(
            r, QBrush(PaintKit::closedConic(QPointF(0, 0), 0, loop)), l.swirlBlur, scale);
    }
    drawDisc(painter, m_glowDisc, scale, centre, 0, l.glowScale);

    painter->save();
    painter->translate(centre);
    painter->scale(l.orbScale, l.orbScale);

    // 1. The level ring.
    if (l.ringOpacity > 0) {
        painter->save();
        painter->setOpacity(l.ringOpacity);
        painter->scale(l.ringScale, l.ringScale);
        painter->setPen(QPen(QBrush(PaintKit::closedConic(QPointF(0, 0), l.ringRotation, loop)),
            l.ringWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(QPointF(0, 0), r, r);
        painter->restore();
    }
    // 2 and 3. The swirls.
    drawDisc(painter, m_swirlDisc, scale, QPointF(0, 0), l.slowRotation, 1);
    if (l.fastOpacity > 0) {
        painter->save();
        painter->setOpacity(l.fastOpacity);
        drawDisc(painter, m_swirlDisc, scale, QPointF(0, 0), l.fastRotation, 1);
        painter->restore();
    }
    // 4. The highlight, in the orb's square.
    {
        const QPointF origin(-r, -r);
        QRadialGradient light(origin + l.highlightCentre, l.highlightRadius);
        light.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.92));
        light.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
        painter->setBrush(light);
        painter->drawEllipse(QPointF(0, 0), r, r);
    }
    // 5. The thinking arc, just outside the square.
    if (l.arcOpacity > 0) {
        painter->save();
        painter->setOpacity(l.arcOpacity);
        painter->rotate(l.arcRotation);
        const double outer = r + l.arcOutset;
        const QRectF around(-outer, -outer, 2 * outer, 2 * outer);
        QPainterPath arc;
        arc.arcMoveTo(around, 0);
        // Clockwise on screen from three o'clock.
        arc.arcTo(around, 0, -360 * l.arcLength);
        QLinearGradient across(QPointF(-outer, 0), QPointF(outer, 0));
        across.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.95));
        across.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
        painter->setPen(
            QPen(QBrush(across), l.arcWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(arc);
        painter->restore();
    }
    painter->restore();
}

void AgentOrb::setLevel(double level)
{
    const double t = now();
    const double elapsed = t - m_levelAt;
    // The spring is retargeted where it is, keeping its speed.
    const double value = springValue(m_springFrom, m_springVelocity, m_springTarget, elapsed);
    const double velocity = springVelocity(m_springFrom, m_springVelocity, m_springTarget, elapsed);
    m_springFrom = value;
    m_springVelocity = velocity;
    m_springTarget = clamped(level);
    m_levelAt = t;
    m_level = level;
    settleLater();
    changed();
}

void AgentOrb::setThinking(bool thinking)
{
    if (thinking == m_thinking)
        return;
    const double t = now();
    const Inputs before = inputsAt(t);
    m_mixFrom = before.thinking;
    m_breathFrom = before.breath;
    m_thinkingAt = t;
    m_thinking = thinking;
    settleLater();
    changed();
}

void AgentOrb::setSize(double size)
{
    m_size = size;
    setImplicitWidth(size * 2);
    setImplicitHeight(size * 2);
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
    // Onto a set clock from the real one (a snapshot): what was easing has settled.
    if (std::isnan(m_frameTime) && !std::isnan(t)) {
        m_springFrom = m_springTarget;
        m_springVelocity = 0;
        m_levelAt = -1000;
        m_mixFrom = m_thinking ? 1 : 0;
        m_thinkingAt = -1000;
        m_breathFrom = 1;
    }
    m_frameTime = t;
    changed();
}

int AgentOrb::discsBlurred()
{
    return blurredCount.load();
}

bool AgentOrb::settling() const
{
    return now() - std::max(m_levelAt, m_thinkingAt) < settleTime;
}

void AgentOrb::settleLater()
{
    // A still orb still eases into a new level or thinking state; its clock stops after.
    QTimer::singleShot(int(settleTime * 1000) + 50, this, [this] {
        m_timeline.follow();
        update();
    });
}

void AgentOrb::changed()
{
    m_timeline.follow();
    update();
    emit inputsChanged();
}

} // namespace lumavert
