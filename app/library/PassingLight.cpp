#include "app/library/PassingLight.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

namespace lumavert {

PassingLight::Travel PassingLight::travel(double width)
{
    Travel travel;
    travel.bandWidth = 0.5 * width;
    travel.from = -0.5 * travel.bandWidth;
    travel.to = width + 0.5 * travel.bandWidth;
    return travel;
}

PassingLight::PassingLight(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    m_cycle = new QSequentialAnimationGroup(this);
    m_pass = new QVariantAnimation(m_cycle);
    m_pass->setDuration(passMs);
    m_pass->setEasingCurve(QEasingCurve::InOutQuad);
    m_cycle->addAnimation(m_pass);
    m_cycle->addPause(cycleMs - passMs);
    m_cycle->setLoopCount(-1);
    connect(m_pass, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_centre = value.toDouble();
        emit bandMoved();
        update();
    });
    connect(m_cycle, &QAbstractAnimation::stateChanged, this, &PassingLight::animatingChanged);
    connect(this, &PassingLight::inputsChanged, this, [this] { update(); });
}

PassingLight::~PassingLight() = default;

void PassingLight::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    measure();
}

void PassingLight::setFont(const QFont& font)
{
    if (font == m_font)
        return;
    m_font = font;
    measure();
}

void PassingLight::setTextColor(const QColor& color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    emit inputsChanged();
}

void PassingLight::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit inputsChanged();
}

bool PassingLight::animating() const
{
    return m_cycle->state() == QAbstractAnimation::Running;
}

void PassingLight::measure()
{
    const QFontMetricsF metrics(m_font);
    setImplicitWidth(metrics.horizontalAdvance(m_text));
    setImplicitHeight(metrics.height());
    emit inputsChanged();
}

void PassingLight::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        restart();
}

void PassingLight::restart()
{
    m_cycle->stop();
    const Travel band = travel(width());
    m_centre = band.from;
    emit bandMoved();
    if (width() <= 0)
        return;
    m_pass->setStartValue(band.from);
    m_pass->setEndValue(band.to);
    m_cycle->start();
}

void PassingLight::paint(QPainter* painter)
{
    if (m_text.isEmpty())
        return;
    const QFontMetricsF metrics(m_font);
    QPainterPath glyphs;
    glyphs.addText(0, (height() - metrics.height()) / 2 + metrics.ascent(), m_font, m_text);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(glyphs, m_textColor);
    if (!animating())
        return;
    const double half = travel(width()).bandWidth / 2;
    QLinearGradient band(m_centre - half, 0, m_centre + half, 0);
    QColor clear = m_color;
    clear.setAlphaF(0);
    QColor bright = m_color;
    bright.setAlphaF(0.9);
    band.setColorAt(0, clear);
    band.setColorAt(0.5, bright);
    band.setColorAt(1, clear);
    // The light adds to the glyphs, as a lighter blend does.
    painter->setCompositionMode(QPainter::CompositionMode_Plus);
    painter->fillPath(glyphs, band);
}

} // namespace lumavert
