import QtQuick
import Lumavert.App
import Lumavert.Ui

// The hands-free timer hung off the active pill's left; it keeps its last count while it goes.
GlassSurface {
    id: timer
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
    objectName: "handsFreeTimer"
    readonly property alias leaving: timerPresence.leaving
    readonly property real enterOpacity: timerPresence.fade
    readonly property real enterScale: timerPresence.grow
    readonly property real enterRise: timerPresence.rise
    visible: timerPresence.present
    enabled: !leaving
    width: timerRow.implicitWidth + 24
    height: 36
    y: -height
    opacity: timerPresence.fade
    // In and out growing from 0.4 at its trailing edge, next to the pill.
    transform: Scale { origin.x: timer.width; origin.y: timer.height / 2; xScale: timerPresence.grow; yScale: timerPresence.grow }
    glassStyle: "pill"
    radius: -1
    PillPresence {
        id: timerPresence
        shown: timer.model.kind === PillModel.Listening && timer.model.locked
        entrance: "grow"
        exit: "grow"
        growFrom: 0.4
        curve: timer.stateCurve
        snapshotMode: timer.snapshotMode
    }
    Row {
        id: timerRow
        anchors.centerIn: parent
        spacing: 6
        Rectangle {
            objectName: "timerDot"
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: timer.look.timerEnding ? Tokens.warning : Tokens.danger
            SequentialAnimation on opacity {
                running: timer.visible && !timer.reduceMotion && !timer.snapshotMode
                loops: Animation.Infinite
                NumberAnimation { to: 0.35; duration: 800; easing.type: Easing.InOutQuad }
                NumberAnimation { to: 1; duration: 800; easing.type: Easing.InOutQuad }
            }
        }
        Text {
            objectName: "timerText"
            anchors.verticalCenter: parent.verticalCenter
            text: timer.look.timerText
            textFormat: Text.PlainText
            font: Typography.smallNumber
            color: timer.look.timerEnding ? Tokens.warning : timer.ink
        }
    }
}
