import QtQuick
import Lumavert.Ui

// The toolbar's light and dark menu: a sun or a moon for the appearance drawn, and the three
// modes with a check on the chosen one.
Item {
    id: menu

    readonly property var entries: [
        { mode: "system", title: qsTr("System default"), symbol: "display" },
        { mode: "light", title: qsTr("Light"), symbol: "sun.max" },
        { mode: "dark", title: qsTr("Dark"), symbol: "moon" }
    ]
    readonly property string currentTitle: {
        for (let i = 0; i < entries.length; ++i)
            if (entries[i].mode === Theme.appearance)
                return entries[i].title
        return ""
    }
    readonly property string help: qsTr("Theme: %1").arg(currentTitle)

    // Made when first opened: the window's first frame does not wait for it.
    property ShellMenu themeMenu: null

    function open() {
        if (!themeMenu)
            themeMenu = themeMenuMaker.createObject(menu)
        themeMenu.popup(menu, menu.width - themeMenu.width, menu.height + 4)
    }

    implicitWidth: 28
    implicitHeight: 28
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: qsTr("Theme")
    Accessible.description: currentTitle
    Accessible.onPressAction: menu.open()
    activeFocusOnTab: true
    Keys.onSpacePressed: menu.open()
    Keys.onReturnPressed: menu.open()
    Keys.onEnterPressed: menu.open()
    Keys.onDownPressed: menu.open()

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: mouse.containsMouse || (themeMenu && themeMenu.visible) ? Tokens.selection
            : "transparent"
    }
    Icon {
        objectName: "themeIcon"
        anchors.centerIn: parent
        size: 16
        name: Tokens.dark ? "moon" : "sun.max"
        color: Tokens.ink
    }
    FocusMark {}
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: menu.open()
    }
    ShellToolTip {
        objectName: "themeHelp"
        shown: mouse.containsMouse && !(themeMenu && themeMenu.visible)
        text: menu.help
    }
    Component {
        id: themeMenuMaker
        ShellMenu {
            objectName: "themeMenu"

            Repeater {
                model: menu.entries
                ShellMenuItem {
                    objectName: "theme_" + modelData.mode
                    text: modelData.title
                    symbol: modelData.symbol
                    markable: true
                    marked: Theme.appearance === modelData.mode
                    onTriggered: Theme.chooseAppearance(modelData.mode)
                }
            }
        }
    }
}
