import QtQuick
import Lumavert.Ui

// One chip under the note's title: the day, or the call's application.
Rectangle {
    id: chip

    property string symbol
    property string text

    width: row.implicitWidth + 18
    height: 24
    radius: 7
    color: "transparent"
    border.width: 1
    border.color: Tokens.hairline

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.symbol !== ""
            name: chip.symbol
            size: 11
            color: Tokens.ink2
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Typography.sized(12, Font.Medium)
            color: Tokens.ink2
        }
    }
}
