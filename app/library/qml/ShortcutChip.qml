import QtQuick
import Lumavert.Ui

// The quick-draft shortcut as keycaps, one per key, then "from any app"; a click opens the
// settings where it is changed.
Rectangle {
    id: chip

    property var keys: []
    signal clicked()

    objectName: "shortcutChip"
    implicitWidth: content.implicitWidth + 24
    implicitHeight: 34
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: Tokens.surface
    border.width: 1
    border.color: Tokens.hairline
    Accessible.role: Accessible.Button
    Accessible.name: "Quick draft shortcut: " + chip.keys.join("")
    Accessible.onPressAction: chip.clicked()
    activeFocusOnTab: true
    Keys.onSpacePressed: chip.clicked()
    Keys.onReturnPressed: chip.clicked()
    Keys.onEnterPressed: chip.clicked()
    FocusMark {}

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 4

        Repeater {
            model: chip.keys
            Keycap {
                required property string modelData
                anchors.verticalCenter: parent.verticalCenter
                label: modelData
            }
        }
        Text {
            objectName: "fromAnyApp"
            anchors.verticalCenter: parent.verticalCenter
            text: "from any app"
            textFormat: Text.PlainText
            font: Typography.sized(13, Font.Normal)
            color: Tokens.ink2
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.clicked()
    }
    ShellToolTip {
        shown: area.containsMouse
        text: "Open a draft from any app. Click to change the shortcut."
    }
}
