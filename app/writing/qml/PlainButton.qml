import QtQuick
import QtQuick.Templates as T
import Lumavert.Ui

// A borderless button: an optional symbol and a title, in one colour.
T.Button {
    id: control
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    FocusMark {}

    property string systemImage
    property color tint: Tokens.primary
    property color iconTint: tint
    property real pixelSize: 12
    property int weight: Font.Medium
    property real iconSize: pixelSize + 2
    property string help

    hoverEnabled: true
    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: Math.max(18, implicitContentHeight)
    opacity: pressed ? 0.7 : 1.0
    Accessible.name: text !== "" ? text : help
    Accessible.description: help
    Accessible.onPressAction: if (control.enabled) control.clicked()

    contentItem: Row {
        spacing: 5

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.systemImage !== ""
            name: control.systemImage
            color: control.iconTint
            size: control.iconSize
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.text !== ""
            text: control.text
            textFormat: Text.PlainText
            font: Typography.sized(control.pixelSize, control.weight)
            color: control.tint
        }
    }
    background: Item {}
}
