import QtQuick
import QtQuick.Controls
import Lumavert.Ui

// Up to six application icons, overlapping a little, each with a menu that moves the
// application to another category or puts it back; then the button that adds one.
Row {
    id: strip

    // id, name, icon (a file address or empty) and placed, as the page's model gives them.
    property var entries: []
    // category and title, in the menu's order.
    property var categories: []
    signal moveRequested(string id, string category)
    signal addRequested()

    spacing: -6

    Repeater {
        model: strip.entries

        Item {
            id: entry
            objectName: "app-" + modelData.id
            width: 32
            height: 32
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: modelData.name
            Accessible.onPressAction: entry.openMenu()
            activeFocusOnTab: true
            // Above its neighbour, which overlaps it, so the focus ring shows whole.
            z: activeFocus ? 1 : 0
            Keys.onSpacePressed: entry.openMenu()
            Keys.onReturnPressed: entry.openMenu()
            Keys.onEnterPressed: entry.openMenu()

            function openMenu() {
                menu.popup(entry, 0, entry.height + 4)
            }

            Rectangle {
                anchors.fill: parent
                radius: 8
                color: Tokens.group
                border.width: 2
                border.color: Tokens.surface
                visible: icon.status !== Image.Ready
                Text {
                    anchors.centerIn: parent
                    text: modelData.name.length > 0 ? modelData.name.charAt(0).toUpperCase() : "?"
                    textFormat: Text.PlainText
                    font: Typography.sized(14, Font.DemiBold)
                    color: Tokens.ink2
                }
            }
            Image {
                id: icon
                anchors.fill: parent
                source: modelData.icon
                sourceSize: Qt.size(64, 64)
                fillMode: Image.PreserveAspectFit
                smooth: true
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                onClicked: entry.openMenu()
            }
            FocusMark {}
            // The name comes from outside: a tip that draws plain text.
            ShellToolTip {
                shown: area.containsMouse && !menu.visible
                text: modelData.name
            }

            Menu {
                id: menu
                objectName: "moveMenu"

                MenuItem {
                    text: qsTr("Move ") + modelData.name + qsTr(" to")
                    enabled: false
                }
                Repeater {
                    model: strip.categories
                    MenuItem {
                        text: modelData.title
                        onTriggered: strip.moveRequested(entry.appId, modelData.category)
                    }
                }
                MenuSeparator { visible: entry.placed; height: visible ? implicitHeight : 0 }
                MenuItem {
                    visible: entry.placed
                    height: visible ? implicitHeight : 0
                    text: qsTr("Put back where Lumavert had it")
                    onTriggered: strip.moveRequested(entry.appId, "")
                }
            }
            readonly property string appId: modelData.id
            readonly property bool placed: modelData.placed
        }
    }
    Item {
        width: 8 + 30
        height: 30
        anchors.verticalCenter: parent.verticalCenter

        Rectangle {
            id: add
            objectName: "addApp"
            x: 8
            width: 30
            height: 30
            radius: 15
            color: Tokens.group
            border.width: 2
            border.color: Tokens.surface
            activeFocusOnTab: true
            Keys.onSpacePressed: strip.addRequested()
            Keys.onReturnPressed: strip.addRequested()
            Keys.onEnterPressed: strip.addRequested()
            FocusMark {}
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Add an app")
            Accessible.onPressAction: strip.addRequested()

            Icon {
                anchors.centerIn: parent
                name: "plus"
                size: 13
                color: Tokens.ink2
            }
            MouseArea {
                id: addArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: strip.addRequested()
            }
            ToolTip.visible: addArea.containsMouse
            ToolTip.text: qsTr("Add an app")
            ToolTip.delay: 600
        }
    }
}
