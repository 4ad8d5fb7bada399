import QtQuick
import Lumavert.Ui

// A capsule button of the update card: "strong" (the accent fill), "tinted" or "outlined".
Item {
    id: button

    property string text
    property string look: "tinted"
    signal clicked()

    implicitWidth: label.implicitWidth + 24
    implicitHeight: 26
    activeFocusOnTab: true
    Keys.onSpacePressed: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    FocusMark {}
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: button.clicked()

    Rectangle {
        objectName: "capsule"
        anchors.fill: parent
        radius: height / 2
        color: button.look === "strong" ? Tokens.accentFill(Theme.pillStyle)
            : button.look === "tinted" ? Tokens.floatingInk(0.12) : "transparent"
        border.width: button.look === "outlined" ? 1 : 0
        border.color: Tokens.floatingInk(0.28)
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: button.text
        textFormat: Text.PlainText
        font: Typography.sized(13, button.look === "outlined" ? Font.Medium : Font.DemiBold)
        color: Tokens.floatingInk(button.look === "outlined" ? 0.6 : 1)
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
