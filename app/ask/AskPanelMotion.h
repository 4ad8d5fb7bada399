#pragma once

#include "platform/DesktopAppearance.h"

#include <QObject>
#include <QSizeF>
#include <QVariantMap>

#include <memory>

namespace lumavert {

// The Ask card's animation state, which the panel view animates from. Each value is the state
// the card goes to; the curve beside it says how the view moves there (a duration of 0: at once).
// Curves are maps of `duration` (ms), `delay` (ms), `type` (a QEasingCurve type) and `curve`
// (a sampled spring for Easing.BezierSpline, empty otherwise).
class AskPanelMotion final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool presented READ presented NOTIFY presentedChanged)
    Q_PROPERTY(bool contentShown READ contentShown NOTIFY contentShownChanged)
    Q_PROPERTY(QSizeF card READ card NOTIFY cardChanged)
    Q_PROPERTY(QSizeF target READ target NOTIFY targetChanged)
    Q_PROPERTY(bool hosted READ hosted NOTIFY hostedChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY presentedChanged)
    Q_PROPERTY(QVariantMap presentedCurve READ presentedCurve NOTIFY presentedChanged)
    Q_PROPERTY(QVariantMap contentCurve READ contentCurve NOTIFY contentShownChanged)
    Q_PROPERTY(QVariantMap cardCurve READ cardCurve NOTIFY cardChanged)

public:
    static constexpr double cardWidth = 560;
    static constexpr double startHeight = 200;

    // Reads the desktop's Reduce Motion setting each time a motion starts.
    explicit AskPanelMotion(std::shared_ptr<DesktopAppearance> desktop, QObject* parent = nullptr);

    bool presented() const { return m_presented; }
    bool contentShown() const { return m_contentShown; }
    QSizeF card() const { return m_card; }
    QSizeF target() const { return m_target; }
    bool hosted() const { return m_hosted; }
    bool reduceMotion() const { return m_reduced; }
    QVariantMap presentedCurve() const { return m_presentedCurve; }
    QVariantMap contentCurve() const { return m_contentCurve; }
    QVariantMap cardCurve() const { return m_cardCurve; }
    bool readReduceMotion() const { return m_desktop && m_desktop->facts().reduceMotion; }

    // The card grows out of its orb and its content fades in after it.
    void open();
    // The content fades out first, then the card shrinks into the orb.
    void close();
    // Closed at once, for the first frame of an opening.
    void setClosedNow();
    void setTarget(QSizeF size);
    // A spring of this response and damping, or at once when `response` is 0.
    void setCard(QSizeF size, double response = 0, double damping = 1);
    void setHosted(bool hosted);

    static QVariantMap spring(double response, double damping, double delay = 0);
    static QVariantMap eased(int easingType, double seconds, double delay = 0);

signals:
    void presentedChanged();
    void contentShownChanged();
    void cardChanged();
    void targetChanged();
    void hostedChanged();

private:
    void setPresented(bool presented, QVariantMap curve);
    void setContentShown(bool shown, QVariantMap curve);

    std::shared_ptr<DesktopAppearance> m_desktop;
    bool m_presented = false;
    bool m_contentShown = false;
    bool m_reduced = false;
    QSizeF m_card { cardWidth, startHeight };
    QSizeF m_target { cardWidth, startHeight };
    bool m_hosted = false;
    QVariantMap m_presentedCurve;
    QVariantMap m_contentCurve;
    QVariantMap m_cardCurve;
};

} // namespace lumavert
