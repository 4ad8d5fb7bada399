import QtQuick
import Lumavert.Ui

// Holds the place of a notepad section that is drawn elsewhere (the live transcript, the
// summary, the ask row) until that section is hosted here.
Item {
    id: standIn

    property string text

    implicitHeight: label.implicitHeight + 24

    Text {
        id: label
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 12
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: standIn.text
        textFormat: Text.PlainText
        font: Typography.sized(13, Font.Normal)
        color: Tokens.ink3
    }
}
