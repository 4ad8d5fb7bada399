#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace lumavert {

// A 58 × 24 miniature of the pill in one style, centred in the item with room for its glow.
// Hidden from accessibility.
class MiniStyledPill : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MiniStyledPillCanvas)
    Q_PROPERTY(QString pillStyle READ pillStyle WRITE setPillStyle NOTIFY inputsChanged)
    Q_PROPERTY(QColor surfaceColor MEMBER m_surface WRITE setSurfaceColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor primaryColor MEMBER m_primary WRITE setPrimaryColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor inkColor MEMBER m_ink WRITE setInkColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor ink3Color MEMBER m_ink3 WRITE setInk3Color NOTIFY inputsChanged)
public:
    static constexpr double pillWidth = 58;
    static constexpr double pillHeight = 24;

    struct Look
    {
        bool gradientBars;
        bool primaryFill;
        // Outline: 0.5 px ink3 at 0.5 for quiet, else the closed AI ring.
        bool ring;
        double ringWidth;
        double ringOpacity;
        double glowOpacity;
    };
    static Look look(const QString& pillStyle);
    // Bar i (0…8) height: 3 + 10 × (1 − 0.85 × 0.25 × |i − 4|).
    static double barHeight(int index);

    explicit MiniStyledPill(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QString pillStyle() const { return m_style; }
    void setPillStyle(const QString& style);
    void setSurfaceColor(const QColor& color);
    void setPrimaryColor(const QColor& color);
    void setInkColor(const QColor& color);
    void setInk3Color(const QColor& color);

signals:
    void inputsChanged();

private:
    void changed();

    QString m_style = QStringLiteral("soft");
    QColor m_surface;
    QColor m_primary;
    QColor m_ink;
    QColor m_ink3;
};

} // namespace lumavert
