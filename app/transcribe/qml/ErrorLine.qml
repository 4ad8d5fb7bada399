import QtQuick
import Lumavert.Ui

// A failure and the way to try again: the symbol and the button stay level with the first line
// of a message that wraps.
Item {
    id: line

    property string message
    signal retry()

    objectName: "errorLine"
    implicitHeight: Math.max(messageText.implicitHeight, retryButton.implicitHeight)

    Icon {
        id: symbol
        objectName: "errorSymbol"
        x: 0
        y: 1
        name: "exclamationmark.triangle"
        size: 16
        color: Tokens.dark ? Qt.rgba(255 / 255, 117 / 255, 109 / 255, 1) : Qt.rgba(202 / 255, 0, 20 / 255, 1)
    }
    Text {
        id: messageText
        objectName: "errorMessage"
        x: symbol.width + 8
        y: 0
        width: Math.max(0, line.width - x - 8 - retryButton.width)
        text: line.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Typography.sized(14, Font.Normal)
        color: Tokens.floatingInk(1.0)
        // A screen reader reads why it failed before it offers the button.
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    PlainButton {
        id: retryButton
        objectName: "errorRetry"
        x: line.width - width
        y: 0
        title: "Try again"
        titleColor: Tokens.floatingInk(1.0)
        onClicked: line.retry()
    }
}
