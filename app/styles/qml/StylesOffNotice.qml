import QtQuick
import QtQuick.Controls
import Lumavert.Ui

// Says that every app gets the same text while styles are off, with the button that turns them on.
Item {
    id: notice

    property bool shown: false
    signal turnOn()

    implicitHeight: shown ? Math.max(line.implicitHeight, button.implicitHeight) + 8 : 0
    height: implicitHeight
    visible: opacity > 0
    opacity: shown ? 1 : 0
    clip: true
    Behavior on opacity { PageMotion {} }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Tokens.primaryContainer
    }
    Row {
        id: line
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: notice.width - 16 - 8 - 8 - button.width
        Text {
            id: lead
            text: qsTr("Styles are off. ")
            textFormat: Text.PlainText
            font: Typography.sized(13, Font.DemiBold)
            color: Tokens.onPrimaryContainer
        }
        Text {
            width: parent.width - lead.width
            text: qsTr("Every app gets the same clean text.")
            textFormat: Text.PlainText
            font: Typography.sized(13, Font.Normal)
            color: Tokens.onPrimaryContainer
            elide: Text.ElideRight
        }
    }
    FilledButton {
        id: button
        objectName: "turnOnStyles"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        implicitHeight: 28
        text: qsTr("Turn on")
        onClicked: notice.turnOn()
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: qsTr("Formal in email, relaxed in chat. Adds a short second step after you speak.")
    }
}
