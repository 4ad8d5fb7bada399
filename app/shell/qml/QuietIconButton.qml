import QtQuick
import Lumavert.Ui

// A round, icon-only button: a 34 pixel circle on the surface, darker while hovered or pressed.
Item {
    id: button

    property string symbol
    // Its accessible name; icon-only buttons still say what they do.
    property string label
    readonly property bool hovering: mouse.containsMouse
    readonly property bool pressed: mouse.pressed
    signal clicked()

    implicitWidth: 34
    implicitHeight: 34
    activeFocusOnTab: true
    Keys.onSpacePressed: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    FocusMark {}
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: button.clicked()

    Rectangle {
        objectName: "circle"
        anchors.fill: parent
        radius: width / 2
        color: button.pressed ? Tokens.selection : button.hovering ? Tokens.group : Tokens.surface
        border.width: 1
        border.color: Tokens.hairline
    }
    Icon {
        anchors.centerIn: parent
        size: 15
        name: button.symbol
        color: Tokens.ink
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
    ShellToolTip {
        shown: mouse.containsMouse && button.label !== ""
        text: button.label
    }
}
