import QtQuick
import Lumavert.Ui

// A text button of the meeting cards: plain, or on a filled capsule.
Rectangle {
    id: button

    property string label
    property color ink: Tokens.floatingInk(1)
    property int weight: Font.Normal
    property real padding: 10
    property real minimumHeight: 24
    property bool filled: false
    property color fill: "transparent"
    signal clicked()

    implicitWidth: text.implicitWidth + 2 * padding
    implicitHeight: Math.max(minimumHeight, text.implicitHeight)
    radius: height / 2
    color: filled ? fill : "transparent"
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: button.clicked()
    activeFocusOnTab: true
    Keys.onSpacePressed: button.clicked()
    Keys.onReturnPressed: button.clicked()
    FocusMark {}

    Text {
        id: text
        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        font.family: Typography.body.family
        font.pixelSize: 13
        font.weight: button.weight
        color: button.ink
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
