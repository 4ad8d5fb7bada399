import QtQuick
import Lumavert.Ui

// A phrase offered on the empty snippets page; a click opens the editor with it filled in.
Item {
    id: chip

    property string phrase
    signal clicked()

    readonly property string quoted: "\u201C" + phrase + "\u201D"
    implicitWidth: label.implicitWidth + 28
    implicitHeight: 34
    Accessible.role: Accessible.Button
    Accessible.name: "Add a snippet for " + quoted
    Accessible.onPressAction: chip.clicked()
    activeFocusOnTab: true
    Keys.onSpacePressed: chip.clicked()
    Keys.onReturnPressed: chip.clicked()
    FocusMark {}

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Tokens.primaryContainer
        border.width: 1
        border.color: Qt.rgba(Tokens.primary.r, Tokens.primary.g, Tokens.primary.b,
            area.containsMouse ? 0.4 : 0)
    }
    Text {
        id: label
        objectName: "chipPhrase"
        anchors.centerIn: parent
        text: chip.quoted
        textFormat: Text.PlainText
        font: Typography.sized(13, Font.Medium)
        color: Tokens.onPrimaryContainer
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: chip.clicked()
    }
    ShellToolTip {
        shown: area.containsMouse
        text: "Add a snippet for " + chip.quoted
    }
}
