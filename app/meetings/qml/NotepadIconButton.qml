import QtQuick
import Lumavert.Ui

// A small square button of the notepad's header: a symbol on the surface, its text the tooltip
// and the name a screen reader says.
Rectangle {
    id: button

    property string symbol
    property string text
    // MeetingNotepad, which shows the help.
    property var notepad

    signal clicked()

    width: 30
    height: 26
    radius: 7
    color: area.containsMouse ? Tokens.group : Tokens.surface
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: button.clicked()
    activeFocusOnTab: true
    Keys.onSpacePressed: button.clicked()
    Keys.onReturnPressed: button.clicked()
    FocusMark {}

    Icon {
        anchors.centerIn: parent
        name: button.symbol
        size: 14
        color: Tokens.ink2
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    NotepadHelp {
        model: button.notepad
        shown: area.containsMouse
        text: button.text
    }
}
