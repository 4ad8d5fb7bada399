import QtQuick
import Lumavert.Ui

// A capsule toggle for one filter of a list; the page decides which chip is on.
Item {
    id: chip

    property string title
    property string symbol
    property bool on: false
    signal clicked()

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 26
    activeFocusOnTab: true
    Keys.onSpacePressed: chip.clicked()
    Keys.onReturnPressed: chip.clicked()
    Keys.onEnterPressed: chip.clicked()
    FocusMark {}
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.selected: on
    Accessible.onPressAction: chip.clicked()

    Rectangle {
        objectName: "capsule"
        anchors.fill: parent
        radius: height / 2
        color: chip.on ? Tokens.primary : Tokens.surface
        border.width: 1
        border.color: chip.on ? "transparent" : Tokens.hairline
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5

        Icon {
            objectName: "chipSymbol"
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.symbol !== ""
            size: 11
            name: chip.symbol
            color: label.color
        }
        Text {
            id: label
            objectName: "chipTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.title
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Medium)
            color: chip.on ? Tokens.inkOnPrimary : Tokens.ink
            maximumLineCount: 1
            wrapMode: Text.NoWrap
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: chip.clicked()
    }
}
