import QtQuick
import Lumavert.Ui
import Lumavert.App

// Holds its content at one end of a stage motion, "arrive", "leave" or "riseIn", and moves
// between the ends along `curve` when `on` or `kind` changes. The motions' blur is not drawn:
// the software renderer has no blur.
Item {
    id: motion

    property string kind: "arrive"
    property bool on: true
    property var curve: StageMotions.spring(0.8, 1.0)
    property bool animated: !Theme.reduceMotion
    readonly property var look: StageMotions.motion(kind, on)
    readonly property real shift: look.y

    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height
    opacity: look.opacity
    transform: Translate {
        y: motion.shift
        Behavior on y {
            enabled: motion.animated
            NumberAnimation {
                duration: motion.curve.duration
                easing.type: motion.curve.type
                easing.bezierCurve: motion.curve.curve
            }
        }
    }

    Behavior on opacity {
        enabled: motion.animated
        NumberAnimation {
            duration: motion.curve.duration
            easing.type: motion.curve.type
            easing.bezierCurve: motion.curve.curve
        }
    }
}
