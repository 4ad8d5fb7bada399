import QtQuick
import Lumavert.Ui

// The checklist of what meeting notes need, with a button for the item a click can advance;
// gone while every item is done or once closed.
CardBackground {
    id: card

    // MeetingSetupCard.
    property var setup

    objectName: "setupCard"
    visible: !!(setup && setup.shown)
    height: visible ? implicitHeight : 0
    padding: 16

    Column {
        width: parent.width
        spacing: 0

        Item {
            width: parent.width
            height: header.height + 8
            Row {
                id: header
                anchors.left: parent.left
                spacing: 8
                Text {
                    text: "Get set for meetings"
                    textFormat: Text.PlainText
                    font: Typography.sized(14, Font.DemiBold)
                    color: Tokens.ink
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "setupProgress"
                    text: card.setup ? card.setup.progressText : ""
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.ink3
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Item {
                objectName: "hideSetup"
                anchors.right: parent.right
                anchors.verticalCenter: header.verticalCenter
                width: 22
                height: 22
                Accessible.role: Accessible.Button
                Accessible.name: "Hide"
                Accessible.onPressAction: card.setup.hide()
                activeFocusOnTab: true
                Keys.onSpacePressed: card.setup.hide()
                Keys.onReturnPressed: card.setup.hide()
                Icon {
                    anchors.centerIn: parent
                    name: "xmark"
                    size: 11
                    color: Tokens.ink3
                }
                MouseArea {
                    id: closeMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: card.setup.hide()
                }
                ShellToolTip {
                    shown: closeMouse.containsMouse
                    text: "Hide"
                }
            }
        }
        Repeater {
            model: card.setup ? card.setup.items : null
            Item {
                id: item
                required property string key
                required property string title
                required property string detail
                required property bool done
                required property string action
                objectName: "setupItem"
                width: parent.width
                height: line.implicitHeight + 16
                Row {
                    id: line
                    y: 8
                    width: parent.width
                    spacing: 12
                    Icon {
                        objectName: "setupMark"
                        name: item.done ? "checkmark.circle.fill" : "circle"
                        size: 17
                        color: item.done ? Tokens.success : Tokens.ink3
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Column {
                        width: parent.width - 17 - parent.spacing * 2 - (button.visible ? button.width : 0)
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 1
                        Text {
                            objectName: "setupTitle"
                            width: parent.width
                            text: item.title
                            textFormat: Text.PlainText
                            font.family: Typography.sized(14, Font.Normal).family
                            font.pixelSize: Typography.sized(14, Font.Normal).pixelSize
                            font.strikeout: item.done
                            elide: Text.ElideRight
                            color: item.done ? Tokens.ink2 : Tokens.ink
                        }
                        Text {
                            width: parent.width
                            text: item.detail
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Typography.sized(12, Font.Normal)
                            color: Tokens.ink2
                        }
                    }
                    FilledButton {
                        id: button
                        objectName: "setupAction"
                        visible: !item.done && item.action !== ""
                        text: item.action
                        anchors.verticalCenter: parent.verticalCenter
                        onClicked: card.setup.run(item.key)
                    }
                }
            }
        }
    }
}
