import QtQuick
import Lumavert.Ui

// The footer's stop: a first click asks "Stop notes?", a second one stops the notes.
Rectangle {
    id: stop

    // MeetingNotepad.
    property var notepad

    objectName: "notepadStop"
    implicitWidth: row.implicitWidth + 32
    implicitHeight: 42
    radius: height / 2
    color: Tokens.surface
    border.width: 1
    border.color: notepad.confirmStop ? stopRed : Tokens.hairline
    readonly property color stopRed: Tokens.dark ? "#FF756D" : "#CA0014"
    Accessible.role: Accessible.Button
    Accessible.name: notepad.stopLabel
    Accessible.onPressAction: notepad.pressStop()
    activeFocusOnTab: true
    Keys.onSpacePressed: notepad.pressStop()
    Keys.onReturnPressed: notepad.pressStop()
    FocusMark {}

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 7
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 11
            height: 11
            radius: 2.5
            color: stop.stopRed
        }
        Text {
            objectName: "notepadStopText"
            anchors.verticalCenter: parent.verticalCenter
            text: stop.notepad.stopText
            textFormat: Text.PlainText
            font: Typography.sized(14, Font.DemiBold)
            color: Tokens.ink
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: stop.notepad.pressStop()
    }
}
