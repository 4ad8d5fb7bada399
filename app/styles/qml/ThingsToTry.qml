import QtQuick
import Lumavert.Ui
import Lumavert.App

// The sidebar's "Things to try": each item opens its page and starts its try there.
Item {
    id: card

    property QtObject checklist: SidebarChecklist {}

    visible: checklist.shown
    implicitWidth: 204
    implicitHeight: visible ? column.implicitHeight + 16 : 0

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Tokens.surface
        border.width: 0.5
        border.color: Tokens.hairline
    }
    Column {
        id: column
        x: 8
        y: 8
        width: parent.width - 16
        spacing: 1

        Item {
            width: parent.width
            height: 24
            Text {
                objectName: "checklistTitle"
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Things to try")
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.DemiBold)
                color: Tokens.ink2
            }
            Text {
                objectName: "checklistCount"
                anchors.right: hide.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                text: card.checklist.doneCount + "/" + card.checklist.items.length
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink3
            }
            Item {
                id: hide
                objectName: "hideChecklist"
                width: 20
                height: 20
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                activeFocusOnTab: true
                Keys.onSpacePressed: card.checklist.hide()
                Keys.onReturnPressed: card.checklist.hide()
                Keys.onEnterPressed: card.checklist.hide()
                FocusMark {}
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Hide things to try")
                Accessible.onPressAction: card.checklist.hide()
                Icon {
                    anchors.centerIn: parent
                    size: 11
                    name: "xmark"
                    color: hideMouse.containsMouse ? Tokens.ink2 : Tokens.ink3
                }
                MouseArea {
                    id: hideMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: card.checklist.hide()
                }
            }
        }
        Repeater {
            model: card.checklist.items
            Item {
                id: item
                objectName: "checklist_" + modelData.raw
                width: column.width
                // A title too long for one line wraps onto a second instead of being cut.
                height: Math.max(26, label.implicitHeight + 10)
                activeFocusOnTab: true
                Keys.onSpacePressed: card.checklist.tryItem(modelData.raw)
                Keys.onReturnPressed: card.checklist.tryItem(modelData.raw)
                Keys.onEnterPressed: card.checklist.tryItem(modelData.raw)
                FocusMark {}
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title
                Accessible.description: modelData.detail
                Accessible.onPressAction: card.checklist.tryItem(modelData.raw)

                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: mouse.containsMouse ? Tokens.alpha(Tokens.selection, 0.6) : "transparent"
                }
                Icon {
                    id: mark
                    x: 4
                    anchors.verticalCenter: parent.verticalCenter
                    size: 14
                    name: modelData.done ? "checkmark.circle.fill" : "circle"
                    color: modelData.done ? Tokens.success : Tokens.ink3
                }
                Text {
                    id: label
                    objectName: "checklistLabel_" + modelData.raw
                    anchors.left: mark.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Typography.sized(12.5, Font.Normal)
                    color: modelData.done ? Tokens.ink3 : Tokens.ink
                }
                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: card.checklist.tryItem(modelData.raw)
                }
            }
        }
    }
}
