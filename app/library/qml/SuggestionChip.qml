import QtQuick
import Lumavert.Ui

// A word offered for the dictionary; a click adds it, after which it shows as added.
Item {
    id: chip

    property string word
    property bool added: false
    signal clicked()

    implicitWidth: label.implicitWidth + 28
    implicitHeight: 34
    opacity: added ? 0.6 : 1
    Accessible.role: Accessible.Button
    Accessible.name: added ? word + ", added" : "Add " + word
    Accessible.onPressAction: if (!chip.added) chip.clicked()
    activeFocusOnTab: true
    Keys.onSpacePressed: if (!chip.added) chip.clicked()
    Keys.onReturnPressed: if (!chip.added) chip.clicked()
    FocusMark {}

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Tokens.primaryContainer
        border.width: 1
        border.color: Qt.rgba(Tokens.primary.r, Tokens.primary.g, Tokens.primary.b,
            area.containsMouse && !chip.added ? 0.4 : 0)
    }
    Row {
        id: label
        anchors.centerIn: parent
        spacing: 4
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            size: 11
            name: chip.added ? "checkmark" : "plus"
            color: Tokens.onPrimaryContainer
        }
        Text {
            objectName: "chipWord"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.word
            textFormat: Text.PlainText
            font: Typography.sized(13, Font.Medium)
            color: Tokens.onPrimaryContainer
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: !chip.added
        onClicked: chip.clicked()
    }
    ShellToolTip {
        shown: area.containsMouse
        text: chip.added ? "In your dictionary" : "Add \u201C" + chip.word + "\u201D"
    }
}
