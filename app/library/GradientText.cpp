#include "app/library/GradientText.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace lumavert {

double GradientText::fit(const QString& text, QFont font, double width, double minimumScale)
{
    const double full = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    const double smallest = full * minimumScale;
    for (double size = full; size > smallest; size -= 0.5) {
        font.setPixelSize(qMax(1, qRound(size)));
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            return font.pixelSize();
    }
    return qMax(1, qRound(smallest));
}

GradientText::GradientText(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &GradientText::inputsChanged, this, [this] { update(); });
    connect(this, &QQuickItem::widthChanged, this, [this] { emit inputsChanged(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void GradientText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    measure();
}

void GradientText::setFont(const QFont& font)
{
    if (font == m_font)
        return;
    m_font = font;
    measure();
}

void GradientText::setColors(const QVariantList& colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    emit inputsChanged();
}

void GradientText::setMinimumScale(double scale)
{
    if (scale == m_minimumScale)
        return;
    m_minimumScale = scale;
    emit inputsChanged();
}

void GradientText::measure()
{
    const QFontMetricsF metrics(m_font);
    setImplicitWidth(metrics.horizontalAdvance(m_text));
    setImplicitHeight(metrics.height());
    emit inputsChanged();
}

double GradientText::fittedSize() const
{
    const double available = width() > 0 ? width() : implicitWidth();
    return fit(m_text, m_font, available, m_minimumScale);
}

void GradientText::paint(QPainter* painter)
{
    if (m_text.isEmpty() || width() <= 0)
        return;
    QFont font = m_font;
    font.setPixelSize(qMax(1, qRound(fittedSize())));
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(m_text, Qt::ElideRight, width());
    QPainterPath path;
    // Centred on the height, on the text's own baseline.
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    path.addText(0, baseline, font, shown);
    QLinearGradient across(0, 0, qMin(width(), metrics.horizontalAdvance(shown)), 0);
    for (int i = 0; i < m_colors.size(); ++i)
        across.setColorAt(m_colors.size() == 1 ? 0 : double(i) / double(m_colors.size() - 1),
            m_colors.at(i).value<QColor>());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, m_colors.isEmpty() ? QBrush(Qt::black) : QBrush(across));
}

} // namespace lumavert
