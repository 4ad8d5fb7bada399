import QtQuick
import Lumavert.Ui

// "Help" in the sidebar's foot: the keyboard shortcuts and the first-run setup again.
SidebarFootRow {
    id: help

    signal showShortcuts()
    signal showSetup()

    objectName: "helpRow"
    title: qsTr("Help")
    icon: "questionmark.circle"
    onActivated: helpMenu.popup(help, 0, 0)

    ShellMenu {
        id: helpMenu
        objectName: "helpMenu"

        ShellMenuItem {
            objectName: "shortcutsItem"
            text: qsTr("Keyboard shortcuts")
            onTriggered: help.showShortcuts()
        }
        ShellMenuItem {
            objectName: "setupItem"
            text: qsTr("Show setup again")
            onTriggered: help.showSetup()
        }
    }
}
