import QtQuick
import Lumavert.Ui

// The page's fade: the quick spring, or a short ease while motion is reduced.
NumberAnimation {
    readonly property var curve: Theme.reduceMotion ? Motion.easeInOutShort : Motion.springQuick
    duration: curve.duration
    easing.type: curve.type
    easing.bezierCurve: curve.curve
}
