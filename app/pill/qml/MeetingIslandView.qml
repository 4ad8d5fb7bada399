import QtQuick
import Lumavert.Ui

// The island shown while meeting notes are taken: a pulsing red dot and the time so far. The
// pointer resting on it opens its buttons; the MeetingIsland object keeps the timers.
GlassSurface {
    id: island

    required property QtObject island
    property bool snapshotMode: false
    readonly property color ink: Tokens.floatingInk(1)
    // What the island shows, kept when its state object goes, so the island can fade out as it
    // stood.
    property bool open: false
    property string elapsedText: ""
    property bool confirmingStop: false
    property string stopTitle: ""
    property string notesTitle: ""
    property string label: ""
    function follow() {
        const state = island.island
        if (!state)
            return
        island.open = state.open
        island.elapsedText = state.elapsedText
        island.confirmingStop = state.confirmingStop
        island.stopTitle = state.stopTitle
        island.notesTitle = state.notesTitle
        island.label = state.accessibilityLabel
    }
    Connections {
        target: island.island
        function onChanged() { island.follow() }
    }
    onIslandChanged: follow()
    Component.onCompleted: follow()

    objectName: "meetingIsland"
    width: row.implicitWidth + 28
    height: 36
    glassStyle: "pill"
    radius: -1
    Behavior on width { enabled: !Theme.reduceMotion; NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
    Accessible.role: Accessible.Grouping
    Accessible.name: island.label

    HoverHandler {
        onHoveredChanged: if (island.island) hovered ? island.island.pointerEntered() : island.island.pointerExited()
    }

    Row {
        id: row
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Rectangle {
            id: dot
            objectName: "meetingDot"
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: Tokens.danger
            // Breathes between full and 0.35, 0.8 s each way.
            SequentialAnimation on opacity {
                running: !Theme.reduceMotion && !island.snapshotMode
                loops: Animation.Infinite
                NumberAnimation { to: 0.35; duration: 800; easing.type: Easing.InOutQuad }
                NumberAnimation { to: 1; duration: 800; easing.type: Easing.InOutQuad }
            }
        }
        Text {
            objectName: "meetingElapsed"
            anchors.verticalCenter: parent.verticalCenter
            text: island.elapsedText
            textFormat: Text.PlainText
            font: Typography.smallNumber
            color: island.ink
        }
        Row {
            id: buttons
            objectName: "meetingButtons"
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            visible: island.open
            opacity: island.open ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Theme.reduceMotion ? 150 : 120 } }

            Rectangle {
                objectName: "meetingNotesButton"
                anchors.verticalCenter: parent.verticalCenter
                width: notesTitle.implicitWidth + 20
                height: 24
                radius: 12
                color: Tokens.accentFill(Theme.pillStyle)
                Accessible.role: Accessible.Button
                Accessible.name: island.notesTitle
                Accessible.onPressAction: { if (island.island) island.island.notesPressed() }
                Text {
                    id: notesTitle
                    anchors.centerIn: parent
                    text: island.notesTitle
                    textFormat: Text.PlainText
                    font: Typography.bodyStrong
                    color: island.ink
                }
                MouseArea { anchors.fill: parent; onClicked: { if (island.island) island.island.notesPressed() } }
            }
            Rectangle {
                objectName: "meetingStopButton"
                anchors.verticalCenter: parent.verticalCenter
                width: stopTitle.implicitWidth + 20
                height: 24
                radius: 12
                color: island.confirmingStop ? Tokens.alpha(Tokens.danger, 0.3) : Tokens.floatingInk(0.1)
                Accessible.role: Accessible.Button
                Accessible.name: island.stopTitle
                Accessible.onPressAction: { if (island.island) island.island.stopPressed() }
                Text {
                    id: stopTitle
                    anchors.centerIn: parent
                    text: island.stopTitle
                    textFormat: Text.PlainText
                    font: Typography.bodyStrong
                    color: Tokens.danger
                }
                MouseArea { anchors.fill: parent; onClicked: { if (island.island) island.island.stopPressed() } }
            }
        }
    }
}
