import QtQuick
import Lumavert.Ui

// "Help" in the sidebar's foot: the keyboard shortcuts and the first-run setup again.
SidebarFootRow {
    id: help

    signal showShortcuts()
    signal showSetup()

    // Made when first opened: the window's first frame does not wait for it.
    property ShellMenu helpMenu: null

    objectName: "helpRow"
    title: qsTr("Help")
    icon: "questionmark.circle"

    onActivated: {
        if (!helpMenu)
            helpMenu = helpMenuMaker.createObject(help)
        helpMenu.popup(help, 0, 0)
    }

    Component {
        id: helpMenuMaker
        ShellMenu {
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
}
