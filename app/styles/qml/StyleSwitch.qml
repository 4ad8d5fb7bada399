import QtQuick
import QtQuick.Templates as T
import Lumavert.Ui

// The page's switch. In a still picture it is drawn alone, with nothing to toggle.
T.Switch {
    id: control
    FocusMark {}

    property bool snapshot: false

    implicitWidth: 38
    implicitHeight: 22
    enabled: !snapshot
    Accessible.name: text

    indicator: Rectangle {
        width: control.width
        height: control.height
        radius: height / 2
        color: control.checked ? Tokens.primary : Tokens.group
        border.width: control.checked ? 0 : 1
        border.color: Tokens.hairline

        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: "white"
            border.width: 0.5
            border.color: Qt.rgba(0, 0, 0, 0.12)
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        }
    }
    contentItem: Item {}
}
