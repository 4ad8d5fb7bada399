import QtQuick
import Lumavert.Ui

// One chip of the library's filter row: a series, a folder or "All"; filled while it is on.
Item {
    id: chip

    property string title
    property string symbol
    property bool on: false
    signal clicked()

    objectName: "filterChip"
    implicitWidth: content.implicitWidth + 24
    implicitHeight: 28
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: on
    Accessible.onPressAction: chip.clicked()
    activeFocusOnTab: true
    Keys.onSpacePressed: chip.clicked()
    Keys.onReturnPressed: chip.clicked()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: chip.on ? Tokens.primary : (mouse.containsMouse ? Tokens.selection : Tokens.surface)
        border.width: chip.activeFocus ? 2 : (chip.on ? 0 : 0.5)
        border.color: chip.activeFocus ? Tokens.primary : Tokens.hairline
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 5
        Icon {
            visible: chip.symbol !== ""
            name: chip.symbol
            size: 11
            color: chip.on ? Tokens.inkOnPrimary : Tokens.ink2
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "chipTitle"
            text: chip.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            width: Math.min(implicitWidth, 200)
            font: Typography.sized(12, Font.Medium)
            color: chip.on ? Tokens.inkOnPrimary : Tokens.ink
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.clicked()
    }
}
