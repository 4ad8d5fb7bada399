import QtQuick
import Lumavert.Ui

// A quiet row of the sidebar's foot: an icon and a title that act at once.
Item {
    id: row

    property string title
    property string icon
    signal activated()

    implicitWidth: 200
    implicitHeight: 28
    activeFocusOnTab: true
    Keys.onSpacePressed: row.activated()
    Keys.onReturnPressed: row.activated()
    Keys.onEnterPressed: row.activated()
    FocusMark {}
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: row.activated()

    Rectangle {
        objectName: "rowFill"
        anchors.fill: parent
        radius: 8
        color: mouse.containsMouse ? Tokens.alpha(Tokens.selection, 0.6) : "transparent"
    }
    Row {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Item {
            width: 20
            height: 20
            Icon {
                anchors.centerIn: parent
                size: 15
                name: row.icon
                color: Tokens.ink2
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            textFormat: Text.PlainText
            font: Typography.callout
            color: Tokens.ink2
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.activated()
    }
}
