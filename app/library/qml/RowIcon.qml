import QtQuick
import Lumavert.Ui

// A small icon button of a History row.
Item {
    id: button

    property string symbol
    property color tint: Tokens.ink2
    property string tip
    property string accessibleName
    signal activated()

    width: 26
    height: 26
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: button.activated()
    activeFocusOnTab: true
    Keys.onSpacePressed: button.activated()
    Keys.onReturnPressed: button.activated()
    FocusMark {}

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Tokens.selection
        opacity: mouse.containsMouse ? 1 : 0
    }
    Icon {
        anchors.centerIn: parent
        name: button.symbol
        size: 12
        color: button.tint
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.activated()
    }
    ShellToolTip { shown: mouse.containsMouse; text: button.tip }
}
