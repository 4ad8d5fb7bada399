#include "app/ask/AskPanelMotion.h"

#include "app/ui/SpringCurve.h"

#include <QEasingCurve>

#include <cmath>

namespace lumavert {

namespace {

int ms(double seconds)
{
    return int(std::lround(seconds * 1000));
}

} // namespace

AskPanelMotion::AskPanelMotion(std::shared_ptr<DesktopAppearance> desktop, QObject* parent)
    : QObject(parent)
    , m_desktop(std::move(desktop))
    , m_presentedCurve(eased(QEasingCurve::Linear, 0))
    , m_contentCurve(eased(QEasingCurve::Linear, 0))
    , m_cardCurve(eased(QEasingCurve::Linear, 0))
{
}

QVariantMap AskPanelMotion::spring(double response, double damping, double delay)
{
    const SpringCurve curve { response, damping };
    return {
        { QStringLiteral("duration"), ms(curve.settlingTime()) },
        { QStringLiteral("delay"), ms(delay) },
        { QStringLiteral("type"), int(QEasingCurve::BezierSpline) },
        { QStringLiteral("curve"), curve.bezierCurve() },
    };
}

QVariantMap AskPanelMotion::eased(int easingType, double seconds, double delay)
{
    return {
        { QStringLiteral("duration"), ms(seconds) },
        { QStringLiteral("delay"), ms(delay) },
        { QStringLiteral("type"), easingType },
        { QStringLiteral("curve"), QVariantList() },
    };
}

void AskPanelMotion::open()
{
    m_reduced = readReduceMotion();
    if (m_reduced) {
        setPresented(true, eased(QEasingCurve::OutQuad, 0.2));
        setContentShown(true, eased(QEasingCurve::OutQuad, 0.2));
        return;
    }
    setPresented(true, spring(0.5, 0.82));
    setContentShown(true, eased(QEasingCurve::OutQuad, 0.26, 0.22));
}

void AskPanelMotion::close()
{
    m_reduced = readReduceMotion();
    setContentShown(false, eased(QEasingCurve::InQuad, 0.12));
    setPresented(false, m_reduced ? eased(QEasingCurve::OutQuad, 0.2) : spring(0.32, 0.95, 0.06));
}

void AskPanelMotion::setClosedNow()
{
    setContentShown(false, eased(QEasingCurve::Linear, 0));
    setPresented(false, eased(QEasingCurve::Linear, 0));
}

void AskPanelMotion::setPresented(bool presented, QVariantMap curve)
{
    if (m_presented == presented && m_presentedCurve == curve)
        return;
    m_presentedCurve = std::move(curve);
    m_presented = presented;
    emit presentedChanged();
}

void AskPanelMotion::setContentShown(bool shown, QVariantMap curve)
{
    if (m_contentShown == shown && m_contentCurve == curve)
        return;
    m_contentCurve = std::move(curve);
    m_contentShown = shown;
    emit contentShownChanged();
}

void AskPanelMotion::setTarget(QSizeF size)
{
    if (m_target == size)
        return;
    m_target = size;
    emit targetChanged();
}

void AskPanelMotion::setCard(QSizeF size, double response, double damping)
{
    QVariantMap curve = response > 0 ? spring(response, damping) : eased(QEasingCurve::Linear, 0);
    if (m_card == size && m_cardCurve == curve)
        return;
    // The curve first: the view reads it when the size changes.
    m_cardCurve = std::move(curve);
    m_card = size;
    emit cardChanged();
}

void AskPanelMotion::setHosted(bool hosted)
{
    if (m_hosted == hosted)
        return;
    m_hosted = hosted;
    emit hostedChanged();
}

} // namespace lumavert
