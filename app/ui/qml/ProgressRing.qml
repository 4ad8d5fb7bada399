import QtQuick
import Lumavert.Ui

// How far a task has come, as a ring filling clockwise from twelve o'clock.
ProgressRingCanvas {
    id: ring
    // Changes ease in; the canvas draws the animated value.
    property real value: 0
    color: Tokens.floatingInk(1)
    progress: value
    width: implicitWidth
    height: implicitHeight
    Behavior on progress { enabled: !Theme.reduceMotion; NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
    Accessible.role: Accessible.ProgressBar
    Accessible.name: Math.round(ring.value * 100) + "%"
}
