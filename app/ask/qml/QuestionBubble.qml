import QtQuick
import Lumavert.Ui

// The user's question as a chat bubble on the trailing side, at most eight lines.
Item {
    id: bubble

    property string text
    property bool rightToLeft: false

    implicitHeight: body.implicitHeight + 16

    Rectangle {
        objectName: "questionBubble"
        anchors.right: parent.right
        y: 2
        width: Math.min(body.implicitWidth, bubble.width - 80 - 24) + 24
        height: body.implicitHeight + 14
        radius: 16
        color: Tokens.alpha(Tokens.primary, Tokens.dark ? 0.32 : 0.22)
        border.width: 0.6
        border.color: Tokens.alpha(Tokens.primary, 0.4)

        Text {
            id: body
            objectName: "question"
            x: 12
            y: 7
            width: Math.min(implicitWidth, bubble.width - 80 - 24)
            text: bubble.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 8
            elide: Text.ElideRight
            horizontalAlignment: bubble.rightToLeft ? Text.AlignRight : Text.AlignLeft
            font: Typography.sized(15, Font.Normal)
            color: Tokens.floatingInk(1.0)
        }
    }
}
