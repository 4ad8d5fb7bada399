import QtQuick
import Lumavert.App
import Lumavert.Ui

// The hands-free stop button hung off the active pill's right.
GlassSurface {
    id: stopButton
    required property QtObject model
    required property QtObject viewModel
    // The held look (PillLook) of the pill's pieces.
    required property QtObject look
    // The animation of the latest change of state.
    required property var stateCurve
    // Animated pieces show their last frame, for stills.
    required property bool snapshotMode
    readonly property bool reduceMotion: Theme.reduceMotion
    readonly property color ink: Tokens.floatingInk(1)
    objectName: "stopButton"
    readonly property alias leaving: stopPresence.leaving
    readonly property real enterOpacity: stopPresence.fade
    readonly property real enterScale: stopPresence.grow
    readonly property real enterRise: stopPresence.rise
    visible: stopPresence.present
    enabled: !leaving
    width: 36
    height: 36
    y: -height
    opacity: stopPresence.fade
    // In and out growing from 0.4 at its leading edge, next to the pill.
    transform: Scale { origin.x: 0; origin.y: stopButton.height / 2; xScale: stopPresence.grow; yScale: stopPresence.grow }
    glassStyle: "pill"
    radius: -1
    Accessible.role: Accessible.Button
    Accessible.name: "Stop dictation and insert text"
    Accessible.description: "Stop and insert · Esc to discard"
    Accessible.onPressAction: if (!stopButton.leaving) stopButton.viewModel.pressStop()
    PillPresence {
        id: stopPresence
        shown: stopButton.model.kind === PillModel.Listening && stopButton.model.locked
        entrance: "grow"
        exit: "grow"
        growFrom: 0.4
        curve: stopButton.stateCurve
        snapshotMode: stopButton.snapshotMode
    }
    Rectangle {
        objectName: "stopSquare"
        anchors.centerIn: parent
        width: 10
        height: 10
        radius: 2.5
        color: Tokens.danger
    }
    MouseArea {
        anchors.fill: parent
        // A round hit shape.
        containmentMask: QtObject {
            function contains(point: point) : bool {
                return Math.hypot(point.x - 18, point.y - 18) <= 18
            }
        }
        onClicked: stopButton.viewModel.pressStop()
    }
}
