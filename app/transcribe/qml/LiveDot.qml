import QtQuick
import Lumavert.Ui

// The pulsing dot of the stage's step line: a ring keeps growing out of the dot and fading.
// Under reduce motion the ring stays still.
Item {
    id: dot

    property bool pulse: false
    readonly property color tint: (Tokens.aiColors, Tokens.aiColor(0.36, 1))

    implicitWidth: 16
    implicitHeight: 16
    Accessible.ignored: true

    Rectangle {
        id: ring
        objectName: "liveDotRing"
        anchors.centerIn: parent
        width: 8
        height: 8
        radius: 4
        color: "transparent"
        border.width: 1.5
        border.color: dot.tint
        scale: 1
        opacity: 0.8
    }
    Rectangle {
        anchors.centerIn: parent
        width: 8
        height: 8
        radius: 4
        color: dot.tint
    }

    ParallelAnimation {
        running: dot.pulse && dot.visible
        loops: Animation.Infinite
        NumberAnimation { target: ring; property: "scale"; from: 1; to: 2.6; duration: 1800; easing.type: Easing.OutQuad }
        NumberAnimation { target: ring; property: "opacity"; from: 0.8; to: 0; duration: 1800; easing.type: Easing.OutQuad }
    }

    Component.onCompleted: pulse = !Theme.reduceMotion
}
