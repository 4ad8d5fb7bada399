import QtQuick
import QtQuick.Controls.Basic as C
import Lumavert.Ui

// One snippet of the list: the phrase, an arrow and the text typed in its place on one line,
// with edit and remove on hover. A click anywhere edits it.
Item {
    id: row

    property string trigger
    property string compactExpansion
    property string accessibleName
    signal edit()
    signal remove()

    readonly property bool hovering: area.containsMouse
    implicitHeight: Math.max(42, expansionText.implicitHeight + 16)
    Accessible.role: Accessible.ListItem
    Accessible.name: accessibleName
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
    Row {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: actions.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
            id: triggerText
            objectName: "snippetTrigger"
            width: Math.min(implicitWidth, 200)
            text: row.trigger
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink2
        }
        Icon {
            id: arrow
            anchors.verticalCenter: parent.verticalCenter
            size: 11
            name: "arrow.right"
            color: Tokens.ink3
            Accessible.ignored: true
        }
        Text {
            id: expansionText
            objectName: "snippetExpansion"
            width: Math.max(0, parent.width - triggerText.width - arrow.width - 2 * parent.spacing)
            text: row.compactExpansion
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink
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
                // No hover of its own, so the row stays hovered under its buttons; the handler
                // only watches.
                MouseArea {
                    anchors.fill: parent
                    onClicked: index === 0 ? row.edit() : row.remove()
                }
                HoverHandler { id: buttonHover }
                ShellToolTip {
                    shown: row.hovering && buttonHover.hovered
                    text: modelData.label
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
            objectName: "removeItem"
            text: "Remove"
            onTriggered: row.remove()
        }
    }
}
