import QtQuick
import Lumavert.Ui

// A symbol of the design system's icon table, drawn in one colour.
Image {
    id: icon

    property string name
    property color color: Tokens.ink
    property real size: 16

    width: size
    height: size
    sourceSize: Qt.size(size * 2, size * 2)
    fillMode: Image.PreserveAspectFit
    smooth: true
    source: name === "" ? "" : "image://lumavert-icon/" + name + "/" + color.toString().substring(1)
    Accessible.ignored: true
}
