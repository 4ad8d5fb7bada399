import QtQuick
import Lumavert.Ui

// A piece's entrance, played when it appears. The piece declares `enterOpacity`, `enterScale`
// and `enterRise` and applies them (see PillView). Kinds: "pill" rises 14 px, fades in and grows
// from 0.88 at its bottom edge; "pop" fades in and grows from 0.7; "fade" only fades; "none"
// shows at once. Under reduce motion every kind but "none" is a plain fade.
ParallelAnimation {
    id: entrance

    property Item target
    property string kind: "pill"
    // A map of `duration`, `type` and `curve`, as the Motion singleton gives them.
    property var curve: Motion.springGentle
    // Stills show every piece where it ends.
    property bool snapshotMode: false

    readonly property bool still: kind === "none" || snapshotMode
    readonly property bool plain: Theme.reduceMotion || kind === "fade"
    readonly property int fadeTime: still ? 0 : (Theme.reduceMotion ? 150 : 180)
    readonly property int moveTime: still || plain ? 0 : curve.duration

    NumberAnimation {
        target: entrance.target
        property: "enterOpacity"
        from: entrance.still ? 1 : 0
        to: 1
        duration: entrance.fadeTime
        easing.type: Easing.InOutQuad
    }
    NumberAnimation {
        target: entrance.target
        property: "enterScale"
        from: entrance.plain || entrance.still ? 1 : (entrance.kind === "pop" ? 0.7 : 0.88)
        to: 1
        duration: entrance.moveTime
        easing.type: entrance.curve.type
        easing.bezierCurve: entrance.curve.curve
    }
    NumberAnimation {
        target: entrance.target
        property: "enterRise"
        from: entrance.plain || entrance.still || entrance.kind !== "pill" ? 0 : 14
        to: 0
        duration: entrance.moveTime
        easing.type: entrance.curve.type
        easing.bezierCurve: entrance.curve.curve
    }
}
