#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace lumavert {

// The small motions of the progress stage, shared with other windows: how a view arrives,
// leaves or rises in, when the views of a page rise in one after another, and the colour of a
// speaker's name in transcript lines.
class StageMotions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // One end of a motion. Blur is kept in the table though the views cannot draw it.
    struct Look
    {
        double opacity = 1;
        double blur = 0;
        double offsetY = 0;
        bool operator==(const Look&) const = default;
    };
    enum class Kind { arrive, leave, riseIn };
    Q_ENUM(Kind)

    using QObject::QObject;

    static Look look(Kind kind, bool on);
    // Seconds after appearing at which the view at `order` starts rising.
    static double staggerDelay(int order);
    // Whether a staggering view is drawn in its place, risen and sharp.
    static bool staggerOn(bool staggerIn, bool shown, bool reduceMotion);

    // For the views: `kind` is "arrive", "leave" or "riseIn"; a map of opacity, blur and y.
    Q_INVOKABLE QVariantMap motion(const QString& kind, bool on) const;
    Q_INVOKABLE int staggerDelayMs(int order) const;
    Q_INVOKABLE bool staggerShows(bool staggerIn, bool shown, bool reduceMotion) const
    {
        return staggerOn(staggerIn, shown, reduceMotion);
    }
    // A spring as an easing curve map (see Motion).
    Q_INVOKABLE QVariantMap spring(double response, double damping) const;
    Q_INVOKABLE QColor speakerColor(
        const QString& name, const QStringList& speakers, const QColor& ink) const;
};

} // namespace lumavert
