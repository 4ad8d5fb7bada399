import QtQuick
import QtQuick.Controls.Basic as Controls
import Lumavert.Ui

// A multi-line plain text box on the surface colour with a hairline border.
Controls.TextArea {
    id: box

    property real minimumHeight: 64

    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    font: Typography.sized(14, Font.Normal)
    color: Tokens.ink
    selectionColor: Tokens.selection
    selectedTextColor: Tokens.ink
    padding: 4
    leftPadding: 6
    rightPadding: 6
    implicitHeight: Math.max(minimumHeight, contentHeight + topPadding + bottomPadding)
    background: Rectangle {
        radius: 8
        color: Tokens.surface
        border.width: 1
        border.color: Tokens.hairline
    }
}
