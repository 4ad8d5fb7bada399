#pragma once

#include "app/ui/KeptImages.h"
#include "app/ui/PaintTimeline.h"

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <limits>

namespace lumavert {

// The halo, tint and turning ring around a floating surface. The item reaches `margin` beyond
// the surface on every side, so the halo can show outside it; it never takes clicks. The
// "panel" form is the floating panels' rim: the ring and, unless the shape is a capsule, a
// soft glow along the inside of the edge, no halo. Its band shows two turning gradients: the
// slow one, and over it the fast one at `fastOpacity` (the busy look).
class PillGlow : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PillGlowCanvas)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY inputsChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY inputsChanged)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY inputsChanged)
    Q_PROPERTY(bool dimmed READ dimmed WRITE setDimmed NOTIFY inputsChanged)
    Q_PROPERTY(QString pillStyle READ pillStyle WRITE setPillStyle NOTIFY inputsChanged)
    // "pill" or "panel".
    Q_PROPERTY(QString form READ form WRITE setForm NOTIFY inputsChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputsChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY inputsChanged)
    Q_PROPERTY(bool snapshotMode READ snapshotMode WRITE setSnapshotMode NOTIFY inputsChanged)
    Q_PROPERTY(QColor tintColor READ tintColor WRITE setTintColor NOTIFY inputsChanged)
    Q_PROPERTY(double frameTime READ frameTime WRITE setFrameTime NOTIFY inputsChanged)
    // The panel form's stronger rim: thicker strokes, brighter glow, an opaque slow gradient.
    Q_PROPERTY(bool living READ living WRITE setLiving NOTIFY inputsChanged)
    Q_PROPERTY(double fastOpacity READ fastOpacity WRITE setFastOpacity NOTIFY inputsChanged)
    Q_PROPERTY(double margin READ margin CONSTANT)
public:
    struct Layers
    {
        bool halo = false;
        bool tint = false;
        bool ring = false;
        double haloOpacity = 0;
        double tintOpacity = 0;
        double ringWidth = 0;
        double ringOpacity = 0;
        // Inside the edge only.
        bool glow = false;
        double glowWidth = 0;
        double glowOpacity = 0;
    };
    // Which layers a style adds, and how strongly.
    static Layers layers(const QString& pillStyle, bool active, bool dimmed);
    // The panel form's layers; a capsule has no glow. `ringOpacity` is the slow gradient's.
    static Layers panelLayers(bool dark, bool capsule, bool living);
    // Degrees a second of the panel form's slow turn, and of its fast one.
    static constexpr double panelSpeed = 360.0 / 14;
    static constexpr double livingSpeed = 360.0 / 5;
    static constexpr double fastSpeed = 360.0 / 2;
    // The ring's starting angle in degrees at time t.
    static double ringAngle(double t, double speed, bool still);

    explicit PillGlow(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    double radius() const { return m_radius; }
    void setRadius(double radius);
    bool active() const { return m_active; }
    void setActive(bool active);
    double speed() const { return m_speed; }
    void setSpeed(double speed);
    bool dimmed() const { return m_dimmed; }
    void setDimmed(bool dimmed);
    QString pillStyle() const { return m_pillStyle; }
    void setPillStyle(const QString& style);
    QString form() const { return m_form; }
    void setForm(const QString& form);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    bool snapshotMode() const { return m_snapshotMode; }
    void setSnapshotMode(bool snapshot);
    QColor tintColor() const { return m_tintColor; }
    void setTintColor(const QColor& color);
    double frameTime() const { return m_frameTime; }
    void setFrameTime(double t);
    bool living() const { return m_living; }
    void setLiving(bool living);
    double fastOpacity() const { return m_fastOpacity; }
    void setFastOpacity(double opacity);
    double margin() const { return 24; }
    bool animating() const { return m_timeline.isRunning(); }

signals:
    void inputsChanged();

private:
    Layers current() const;
    bool moving() const;
    void changed();
    // The panel form's band as coverage: the ring and the blurred glow inside the edge; kept
    // for the last few widths, shapes and layers, whatever their height.
    QImage panelMask(const QRectF& shape, const Layers& layers);
    void paintPanel(QPainter* painter, const QRectF& shape, double t);

    double m_radius = -1;
    bool m_active = true;
    double m_speed = 60;
    bool m_dimmed = false;
    QString m_pillStyle = QStringLiteral("soft");
    QString m_form = QStringLiteral("pill");
    bool m_dark = false;
    bool m_living = false;
    double m_fastOpacity = 0;
    KeptImages m_panelMasks { 3 };
    bool m_reduceMotion = false;
    bool m_snapshotMode = false;
    QColor m_tintColor;
    double m_frameTime = std::numeric_limits<double>::quiet_NaN();
    PaintTimeline m_timeline { *this, std::chrono::milliseconds(33), [this] { return moving(); } };
};

} // namespace lumavert
