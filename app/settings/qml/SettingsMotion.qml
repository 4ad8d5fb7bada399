import QtQuick
import Lumavert.Ui

// How settings move: the quick spring, or a short ease while the desktop reduces motion.
NumberAnimation {
    readonly property var curve: Theme.reduceMotion ? Motion.easeInOutShort : Motion.springQuick
    duration: curve.duration
    easing.type: curve.type
    easing.bezierCurve: curve.curve
}
