import QtQuick
import Lumavert.Ui

// A switch drawn from plain shapes, for still pictures; it does not react to clicks.
Rectangle {
    property bool isOn

    width: 32
    height: 18
    radius: height / 2
    color: isOn ? Tokens.primary : Qt.rgba(Tokens.ink3.r, Tokens.ink3.g, Tokens.ink3.b, 0.35)

    Rectangle {
        x: parent.isOn ? parent.width - width - 2 : 2
        y: 2
        width: parent.height - 4
        height: width
        radius: width / 2
        color: "white"
        border.width: 0.5
        border.color: Qt.rgba(0, 0, 0, 0.2)
    }
}
