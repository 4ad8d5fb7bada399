import QtQuick
import Lumavert.Ui

// One of Motion's springs, or the short ease-in-out while motion is reduced.
NumberAnimation {
    property var preferred: Motion.springQuick
    readonly property var curve: Theme.reduceMotion ? Motion.easeInOutShort : preferred
    duration: curve.duration
    easing.type: curve.type
    easing.bezierCurve: curve.curve
}
