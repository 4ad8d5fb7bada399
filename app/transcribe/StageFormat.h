#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace lumavert {

// The stage's texts of times and speeds, for its views.
class StageFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // "m:ss", from an hour on "h:mm:ss"; negative and not-a-number count as 0.
    Q_INVOKABLE static QString timeText(double seconds);
    // "1×", "1.25×".
    Q_INVOKABLE static QString speedText(double rate);
    // The speeds of the speed menu, in order.
    Q_INVOKABLE static QVariantList speeds();
};

} // namespace lumavert
