import QtQuick
import Lumavert.Ui

// One section of the sidebar's list.
Item {
    id: row

    property string title
    property string symbol
    property string selectedSymbol
    property bool selected: false
    signal activated()

    implicitWidth: 200
    implicitHeight: 32
    activeFocusOnTab: true
    Keys.onSpacePressed: row.activated()
    Keys.onReturnPressed: row.activated()
    Keys.onEnterPressed: row.activated()
    FocusMark {}
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.selected: selected
    Accessible.onPressAction: row.activated()

    Rectangle {
        objectName: "rowFill"
        anchors.fill: parent
        radius: 8
        color: row.selected ? Tokens.selection
            : mouse.containsMouse ? Tokens.alpha(Tokens.selection, 0.6) : "transparent"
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
                objectName: "rowIcon"
                anchors.centerIn: parent
                size: 15
                name: row.selected ? row.selectedSymbol : row.symbol
                color: row.selected ? Tokens.primary : Tokens.ink2
            }
        }
        Text {
            objectName: "rowTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            textFormat: Text.PlainText
            font: row.selected ? Typography.bodyStrong : Typography.body
            color: Tokens.ink
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.activated()
    }
}
