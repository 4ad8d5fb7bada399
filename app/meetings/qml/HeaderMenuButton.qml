import QtQuick
import Lumavert.Ui

// An icon button in a page header that opens a menu: a faint background on hover and press.
Rectangle {
    id: button

    property string symbol
    property string label
    signal opened()

    width: 34
    height: 34
    radius: 8
    color: mouse.pressed ? Qt.rgba(Tokens.ink.r, Tokens.ink.g, Tokens.ink.b, 0.14)
        : mouse.containsMouse ? Qt.rgba(Tokens.ink.r, Tokens.ink.g, Tokens.ink.b, 0.08) : "transparent"
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: label
    Accessible.onPressAction: button.opened()
    activeFocusOnTab: true
    Keys.onSpacePressed: button.opened()
    Keys.onReturnPressed: button.opened()
    Keys.onEnterPressed: button.opened()
    FocusMark {}

    Icon {
        anchors.centerIn: parent
        name: button.symbol
        size: 16
        color: Tokens.ink2
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.opened()
    }
    ShellToolTip {
        shown: mouse.containsMouse
        text: button.label
    }
}
