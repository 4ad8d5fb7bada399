import QtQuick
import Lumavert.Ui

// The shimmer over lines of another application: a tint per line with a light band sweeping
// across it, or, once written, a fill growing from the leading edge with an underline. It has
// no text of its own.
Item {
    id: view

    // A ShimmerModel.
    property QtObject model
    // The panel's fade: shown or not, and how long the change takes.
    property bool shown: true
    property int fadeDuration: 180
    // A still picture at `stillTime` seconds into the show.
    property bool snapshotMode: false
    property real stillTime: 2
    readonly property bool reduceMotion: Theme.reduceMotion
    readonly property color tone: Tokens.primary
    property real t: 0

    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: view.fadeDuration } }

    Timer {
        interval: 16
        repeat: true
        running: !view.snapshotMode && view.model !== null && view.model.phase !== "idle"
        onTriggered: view.t = (Date.now() - view.model.started) / 1000
    }
    Binding {
        target: view
        property: "t"
        value: view.stillTime
        when: view.snapshotMode
    }

    Repeater {
        model: view.model ? view.model.lines : []

        Item {
            id: line
            required property var modelData
            required property int index
            readonly property real radius: view.model.radiusFor(modelData.height)
            readonly property real grown: view.model.progressAt(view.t, index, view.reduceMotion)
            readonly property bool written: view.model.phase === "written"
            objectName: "line" + index
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height

            Rectangle {
                objectName: "clip"
                anchors.fill: parent
                radius: line.radius
                color: "transparent"
                clip: true

                Rectangle {
                    objectName: "tint"
                    width: line.written ? Math.max(0, line.width * line.grown) : line.width
                    height: line.height
                    radius: line.radius
                    color: Qt.rgba(view.tone.r, view.tone.g, view.tone.b, view.model.tint)
                }
                Rectangle {
                    objectName: "band"
                    readonly property real bandWidth: view.model.bandWidthFor(line.width)
                    visible: !line.written && !view.reduceMotion
                    x: (view.model.phase, view.model.bandOffsetAt(view.t, line.index, line.width))
                    width: bandWidth
                    height: line.height
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Qt.rgba(view.tone.r, view.tone.g, view.tone.b, 0) }
                        GradientStop { position: 0.5; color: Qt.rgba(view.tone.r, view.tone.g, view.tone.b, view.model.peak) }
                        GradientStop { position: 1; color: Qt.rgba(view.tone.r, view.tone.g, view.tone.b, 0) }
                    }
                }
            }
            Rectangle {
                objectName: "underline"
                visible: line.written
                anchors.bottom: parent.bottom
                width: Math.max(0, line.width * line.grown)
                height: 1.5
                radius: 0.75
                color: Qt.rgba(view.tone.r, view.tone.g, view.tone.b, 0.75)
            }
        }
    }
}
