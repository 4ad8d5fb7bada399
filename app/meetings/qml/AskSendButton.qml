import QtQuick
import Lumavert.Ui

// The round "Ask" button of the meeting ask fields: the accent fill while there is a question
// to send, a faint circle otherwise.
Rectangle {
    id: button

    signal clicked()

    width: 30
    height: 30
    radius: 15
    color: enabled ? Tokens.primary : (Tokens.dark ? Qt.rgba(1, 1, 1, 0.25) : Qt.rgba(0, 0, 0, 0.25))
    Accessible.role: Accessible.Button
    Accessible.name: "Ask"
    Accessible.onPressAction: if (button.enabled) button.clicked()
    activeFocusOnTab: true
    Keys.onSpacePressed: if (button.enabled) button.clicked()
    Keys.onReturnPressed: if (button.enabled) button.clicked()
    FocusMark {}

    Icon {
        anchors.centerIn: parent
        name: "arrow.up"
        size: 11
        color: button.enabled ? Tokens.inkOnPrimary : "white"
    }
    MouseArea {
        anchors.fill: parent
        enabled: button.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
