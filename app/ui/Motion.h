#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace lumavert {

// The named animation curves. Each is a map of `duration` (ms), `type` (a QEasingCurve type)
// and `curve` (the sampled spring for Easing.BezierSpline, empty for the plain curves).
class Motion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap springQuick READ springQuick CONSTANT)
    Q_PROPERTY(QVariantMap springCritical READ springCritical CONSTANT)
    Q_PROPERTY(QVariantMap springBouncyQuick READ springBouncyQuick CONSTANT)
    Q_PROPERTY(QVariantMap springFirm READ springFirm CONSTANT)
    Q_PROPERTY(QVariantMap springSmooth READ springSmooth CONSTANT)
    Q_PROPERTY(QVariantMap springSmoothSlow READ springSmoothSlow CONSTANT)
    Q_PROPERTY(QVariantMap springBouncy READ springBouncy CONSTANT)
    Q_PROPERTY(QVariantMap springGentle READ springGentle CONSTANT)
    Q_PROPERTY(QVariantMap springSlow READ springSlow CONSTANT)
    Q_PROPERTY(QVariantMap easeInOutShort READ easeInOutShort CONSTANT)
    Q_PROPERTY(QVariantMap easeInShort READ easeInShort CONSTANT)
    Q_PROPERTY(QVariantMap easeOutShort READ easeOutShort CONSTANT)
public:
    using QObject::QObject;

    static QVariantMap spring(double response, double damping);
    static QVariantMap eased(int easingType, double seconds);

    QVariantMap springQuick() const { return spring(0.25, 0.85); }
    QVariantMap springCritical() const { return spring(0.26, 1.0); }
    QVariantMap springBouncyQuick() const { return spring(0.30, 0.70); }
    QVariantMap springFirm() const { return spring(0.30, 0.86); }
    QVariantMap springSmooth() const { return spring(0.30, 0.88); }
    QVariantMap springSmoothSlow() const { return spring(0.34, 0.90); }
    QVariantMap springBouncy() const { return spring(0.36, 0.74); }
    QVariantMap springGentle() const { return spring(0.42, 0.82); }
    QVariantMap springSlow() const { return spring(0.50, 0.86); }
    QVariantMap easeInOutShort() const;
    QVariantMap easeInShort() const;
    QVariantMap easeOutShort() const;
};

} // namespace lumavert
