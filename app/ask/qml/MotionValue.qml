import QtQuick

// A number that moves to a new value along a motion curve: a map of `duration` and `delay` (ms),
// `type` (an easing type) and `curve` (a sampled spring for Easing.BezierSpline); a duration of
// 0 moves it at once.
Item {
    id: motionValue

    property real value: 0

    visible: false

    function go(to, curve) {
        run.stop()
        if (!curve || !(curve.duration > 0)) {
            value = to
            return
        }
        pause.duration = curve.delay > 0 ? curve.delay : 0
        move.to = to
        move.duration = curve.duration
        move.easing.type = curve.type
        if (curve.curve && curve.curve.length > 0)
            move.easing.bezierCurve = curve.curve
        run.start()
    }

    SequentialAnimation {
        id: run
        PauseAnimation { id: pause; duration: 0 }
        NumberAnimation { id: move; target: motionValue; property: "value" }
    }
}
