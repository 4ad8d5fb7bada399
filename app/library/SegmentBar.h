#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace lumavert {

// A bar of segments side by side, clipped to a capsule: each segment as wide as its share of the
// width left after the gaps, never narrower than `minimum`. A segment takes its own colour, or,
// when `gradient` holds colours, its stretch of one gradient drawn across the whole bar.
class SegmentBar : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList fractions READ fractions WRITE setFractions NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList gradient READ gradient WRITE setGradient NOTIFY inputsChanged)
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY inputsChanged)
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum NOTIFY inputsChanged)
    // Each segment a capsule of its own, as a share bar's fill, instead of one clipped bar.
    Q_PROPERTY(bool capsules READ capsules WRITE setCapsules NOTIFY inputsChanged)
public:
    // Widths of the segments for a bar `width` wide.
    static std::vector<double> widths(
        double width, const std::vector<double>& fractions, double spacing, double minimum);

    explicit SegmentBar(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QVariantList fractions() const { return m_fractions; }
    void setFractions(const QVariantList& fractions);
    QVariantList colors() const { return m_colors; }
    void setColors(const QVariantList& colors);
    QVariantList gradient() const { return m_gradient; }
    void setGradient(const QVariantList& colors);
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);
    double minimum() const { return m_minimum; }
    void setMinimum(double minimum);
    bool capsules() const { return m_capsules; }
    void setCapsules(bool capsules);
    // For tests: the segments' widths at the current size.
    Q_INVOKABLE QVariantList segmentWidths() const;

signals:
    void inputsChanged();

private:
    QVariantList m_fractions;
    QVariantList m_colors;
    QVariantList m_gradient;
    double m_spacing = 2;
    double m_minimum = 2;
    bool m_capsules = false;
};

} // namespace lumavert
