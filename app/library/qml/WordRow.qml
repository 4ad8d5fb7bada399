import QtQuick
import QtQuick.Controls.Basic as C
import Lumavert.Ui

// One word of the dictionary list: its term, the learned mark, and edit and remove on hover.
Item {
    id: row

    property string term
    property bool learned: false
    property string detail
    property string accessibleName
    signal edit()
    signal remove()

    readonly property bool hovering: area.containsMouse
    implicitHeight: Math.max(42, termText.implicitHeight + 16)
    Accessible.role: Accessible.ListItem
    Accessible.name: accessibleName
    Accessible.description: detail
    Accessible.onPressAction: row.edit()
    activeFocusOnTab: true
    Keys.onSpacePressed: row.edit()
    Keys.onReturnPressed: row.edit()
    FocusMark {}

    Rectangle {
        anchors.fill: parent
        color: Tokens.selection
        opacity: row.hovering ? 0.6 : 0
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton)
                contextMenu.popup()
            else
                row.edit()
        }
    }
    ShellToolTip {
        shown: area.containsMouse && row.detail !== ""
        text: row.detail
    }
    Row {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: actions.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
            id: termText
            objectName: "wordTerm"
            width: Math.min(implicitWidth, parent.width - (sparkle.visible ? 19 : 0))
            text: row.term
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink
        }
        Icon {
            id: sparkle
            objectName: "learnedMark"
            visible: row.learned
            anchors.verticalCenter: parent.verticalCenter
            size: 11
            name: "sparkles"
            color: Tokens.primary
            Accessible.ignored: true
        }
    }
    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        opacity: row.hovering ? 1 : 0
        Repeater {
            model: [
                { symbol: "pencil", label: "Edit", name: "editButton" },
                { symbol: "xmark", label: "Remove", name: "removeButton" }
            ]
            Item {
                required property var modelData
                required property int index
                objectName: modelData.name
                width: 28
                height: 28
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.onPressAction: index === 0 ? row.edit() : row.remove()
                activeFocusOnTab: true
                Keys.onSpacePressed: index === 0 ? row.edit() : row.remove()
                Keys.onReturnPressed: index === 0 ? row.edit() : row.remove()
                FocusMark {}
                Icon {
                    anchors.centerIn: parent
                    size: 12
                    name: modelData.symbol
                    color: Tokens.ink2
                }
                // No hover of its own, so the row stays hovered under its buttons.
                MouseArea {
                    anchors.fill: parent
                    onClicked: index === 0 ? row.edit() : row.remove()
                }
            }
        }
    }
    ShellMenu {
        id: contextMenu
        ShellMenuItem {
            text: "Edit\u2026"
            onTriggered: row.edit()
        }
        C.MenuSeparator {}
        ShellMenuItem {
            text: "Remove"
            onTriggered: row.remove()
        }
    }
}
