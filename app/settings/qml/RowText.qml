import QtQuick
import Lumavert.Ui

// A row's title, with its optional explanation and quieter detail under it.
Column {
    property string title
    property string subtitle
    property string detail

    spacing: 2

    Text {
        width: parent.width
        text: parent.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Typography.sized(14, Font.Normal)
        color: Tokens.ink
    }
    Text {
        visible: text !== ""
        width: parent.width
        text: parent.subtitle
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Typography.sized(12, Font.Normal)
        color: Tokens.ink2
    }
    Text {
        visible: text !== ""
        width: parent.width
        topPadding: 2
        text: parent.detail
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Typography.sized(12, Font.Normal)
        color: Tokens.ink3
    }
}
