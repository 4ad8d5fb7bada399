import QtQuick
import Lumavert.Ui

// One draft on the drafts page: its title and preview; opens on a click, with pin and delete.
Rectangle {
    id: card

    property string draftId
    property string title
    property string preview
    property bool pinned: false
    signal open()
    signal pin()
    signal remove()

    implicitHeight: Math.max(64, body.implicitHeight + 28)
    radius: 12
    color: hover.hovered ? Tokens.group : Tokens.surface
    border.width: 0.5
    border.color: Tokens.hairline
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: card.open()
    activeFocusOnTab: true
    Keys.onSpacePressed: card.open()
    Keys.onReturnPressed: card.open()
    FocusMark {}

    HoverHandler { id: hover }
    TapHandler { onTapped: card.open() }

    Column {
        id: body
        anchors.left: parent.left
        anchors.right: actions.left
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Text {
            objectName: "cardTitle"
            width: parent.width
            text: card.title
            textFormat: Text.PlainText
            font: Typography.sized(15, Font.DemiBold)
            color: Tokens.ink
            elide: Text.ElideRight
        }
        Text {
            objectName: "cardPreview"
            width: parent.width
            visible: text !== ""
            text: card.preview
            textFormat: Text.PlainText
            font: Typography.sized(13, Font.Normal)
            color: Tokens.ink2
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        CardIconButton {
            objectName: "pinButton"
            symbol: card.pinned ? "pin.fill" : "pin"
            tint: card.pinned ? Tokens.primary : Tokens.ink2
            label: card.pinned ? "Unpin" : "Pin"
            visible: card.pinned || hover.hovered
            onClicked: card.pin()
        }
        CardIconButton {
            objectName: "deleteButton"
            symbol: "trash"
            label: "Delete draft"
            visible: hover.hovered
            onClicked: card.remove()
        }
    }

    component CardIconButton: Item {
        id: button
        property string symbol
        property string label
        property color tint: Tokens.ink2
        signal clicked()
        implicitWidth: 30
        implicitHeight: 30
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: button.clicked()
        activeFocusOnTab: true
        Keys.onSpacePressed: button.clicked()
        Keys.onReturnPressed: button.clicked()
        FocusMark {}
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: area.pressed ? Tokens.selection : area.containsMouse ? Tokens.hairline : "transparent"
        }
        Icon {
            anchors.centerIn: parent
            size: 14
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
