import QtQuick
import QtQuick.Controls.Basic as C
import Lumavert.Ui

// One draft on the drafts page: its title with a pin mark, a preview, the day and time of its
// last change; opens on a click, with open, pin and delete on hover and in its context menu.
Rectangle {
    id: card

    property string draftId
    property string title
    property string preview
    property bool pinned: false
    property string day
    property string time
    property bool rightToLeft: false
    signal open()
    signal pin()
    signal remove()

    // The buttons show under the pointer, and while the keyboard is on one of them.
    readonly property bool hovering: hover.hovered || openButton.activeFocus
                                     || pinButton.activeFocus || deleteButton.activeFocus
    readonly property string pinLabel: pinned ? "Unpin" : "Pin to top"

    implicitHeight: body.implicitHeight + 24
    radius: 12
    color: hovering ? Tokens.group : Tokens.surface
    Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    border.width: 0.5
    border.color: Tokens.hairline
    Accessible.role: Accessible.Button
    Accessible.name: title + (pinned ? ", pinned" : "")
    Accessible.onPressAction: card.open()
    activeFocusOnTab: true
    Keys.onSpacePressed: card.open()
    Keys.onReturnPressed: card.open()
    Keys.onMenuPressed: menu.popup(card, 16, 16)
    FocusMark {}

    HoverHandler { id: hover }
    TapHandler { onTapped: card.open() }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => menu.popup(card, point.position.x, point.position.y)
    }

    Column {
        id: body
        x: 16
        y: 12
        width: parent.width - 32
        spacing: 4

        Item {
            width: parent.width
            height: titleRow.height
            Row {
                id: titleRow
                objectName: "titleRow"
                x: card.rightToLeft ? parent.width - width : 0
                spacing: 4
                layoutDirection: card.rightToLeft ? Qt.RightToLeft : Qt.LeftToRight
                Text {
                    id: titleText
                    objectName: "cardTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, body.width - (pinMark.visible ? pinMark.width + 4 : 0))
                    text: card.title
                    textFormat: Text.PlainText
                    font: Typography.sized(15, Font.DemiBold)
                    color: Tokens.ink
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Icon {
                    id: pinMark
                    objectName: "pinMark"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.pinned
                    name: "pin.fill"
                    size: 10
                    color: Tokens.primary
                    Accessible.ignored: true
                }
            }
        }
        Text {
            objectName: "cardPreview"
            width: parent.width
            visible: text !== ""
            text: card.preview
            textFormat: Text.PlainText
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink2
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: card.rightToLeft ? Text.AlignRight : Text.AlignLeft
        }
        Item {
            objectName: "dateRow"
            width: parent.width
            height: dayText.implicitHeight + 2
            Text {
                id: dayText
                objectName: "cardDay"
                y: 2
                text: card.day
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink3
            }
            Text {
                objectName: "cardTime"
                y: 2
                anchors.right: parent.right
                text: card.time
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink3
            }
        }
    }

    // The hover buttons, on a raised plate in the top trailing corner.
    Item {
        id: actions
        objectName: "cardActions"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        width: buttons.width
        height: buttons.height
        opacity: card.hovering ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

        Rectangle {
            y: 1
            width: parent.width
            height: parent.height
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.08)
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Tokens.surface
            border.width: 0.5
            border.color: Tokens.hairline
        }
        Row {
            id: buttons
            CardIconButton {
                id: openButton
                objectName: "openButton"
                symbol: "pencil"
                label: "Open"
                onClicked: card.open()
            }
            Divider {}
            CardIconButton {
                id: pinButton
                objectName: "pinButton"
                symbol: card.pinned ? "pin.slash" : "pin"
                label: card.pinLabel
                onClicked: card.pin()
            }
            Divider {}
            CardIconButton {
                id: deleteButton
                objectName: "deleteButton"
                symbol: "trash"
                label: "Delete"
                tint: Tokens.danger
                onClicked: card.remove()
            }
        }
    }

    ShellMenu {
        id: menu
        objectName: "draftMenu"
        ShellMenuItem {
            objectName: "menuOpen"
            text: "Open"
            onTriggered: card.open()
        }
        ShellMenuItem {
            objectName: "menuPin"
            text: card.pinLabel
            onTriggered: card.pin()
        }
        C.MenuSeparator {}
        ShellMenuItem {
            objectName: "menuDelete"
            text: "Delete"
            destructive: true
            onTriggered: card.remove()
        }
    }

    component Divider: Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 0.5
        height: 18
        color: Tokens.hairline
    }

    component CardIconButton: Item {
        id: button
        property string symbol
        property string label
        property color tint: Tokens.ink2
        signal clicked()
        implicitWidth: 30
        implicitHeight: 28
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: button.clicked()
        activeFocusOnTab: true
        Keys.onSpacePressed: button.clicked()
        Keys.onReturnPressed: button.clicked()
        FocusMark {}
        Rectangle {
            anchors.fill: parent
            anchors.margins: 2
            radius: 6
            color: area.pressed ? Tokens.selection : area.containsMouse ? Tokens.group : "transparent"
        }
        Icon {
            anchors.centerIn: parent
            size: 12
            name: button.symbol
            color: button.tint
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: button.clicked()
        }
        ShellToolTip {
            shown: area.containsMouse
            text: button.label
        }
    }
}
