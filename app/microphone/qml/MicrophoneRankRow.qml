import QtQuick
import QtQuick.Controls
import Lumavert.Ui

// One microphone of the preference order.
Rectangle {
    id: rowItem

    property var row
    property int count
    property QtObject micModel
    property bool highlighted: false

    implicitHeight: content.implicitHeight + 14
    radius: 8
    color: highlighted ? Tokens.primaryContainer
                       : Qt.rgba(Tokens.hairline.r, Tokens.hairline.g, Tokens.hairline.b, 0.35)

    Accessible.role: Accessible.ListItem
    Accessible.name: row ? row.accessibleName : ""
    Accessible.onScrollUpAction: micModel.moveBy(row.uid, -1)
    Accessible.onScrollDownAction: micModel.moveBy(row.uid, 1)

    Row {
        id: content
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 24
        spacing: 12

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "line.3.horizontal"
            size: 12
            color: Tokens.ink3
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            horizontalAlignment: Text.AlignRight
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Normal)
            color: Tokens.ink3
            text: rowItem.row ? String(rowItem.row.position) : ""
            Accessible.ignored: true
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: rowItem.row ? rowItem.row.icon : ""
            size: 14
            color: rowItem.row && rowItem.row.connected ? Tokens.ink2 : Tokens.ink3
        }
        Text {
            id: nameText
            objectName: "name"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, content.width - 12 - 14 - 14 - badge.width
                            - (forget.visible ? forget.width : 0) - 6 * content.spacing)
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font: Typography.sized(14, Font.Normal)
            color: rowItem.row && rowItem.row.connected ? Tokens.ink : Tokens.ink3
            text: rowItem.row ? rowItem.row.name : ""
            Accessible.ignored: true
        }
        Item {
            id: badge
            objectName: "badge"
            anchors.verticalCenter: parent.verticalCenter
            width: inUse.visible ? inUse.width : missing.visible ? missing.implicitWidth : 0
            height: inUse.height

            Rectangle {
                id: inUse
                visible: rowItem.row !== undefined && rowItem.row.inUse
                width: inUseText.implicitWidth + 12
                height: inUseText.implicitHeight + 2
                radius: height / 2
                color: Tokens.primaryContainer

                Text {
                    id: inUseText
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Medium)
                    color: Tokens.onPrimaryContainer
                    text: qsTr("In use")
                }
            }
            Text {
                id: missing
                anchors.verticalCenter: parent.verticalCenter
                visible: rowItem.row !== undefined && !rowItem.row.inUse && !rowItem.row.connected
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink3
                text: qsTr("Not connected")
            }
        }
    }

    AbstractButton {
        id: forget
        objectName: "forget"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        visible: rowItem.row !== undefined && !rowItem.row.connected
        width: 18
        height: 18
        hoverEnabled: true
        Accessible.name: qsTr("Forget ") + (rowItem.row ? rowItem.row.name : "")
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: qsTr("Forget this mic")
        contentItem: Icon {
            name: "xmark.circle.fill"
            size: 16
            color: Tokens.ink3
        }
        background: null
        onClicked: rowItem.micModel.forget(rowItem.row.uid)
    }
}
