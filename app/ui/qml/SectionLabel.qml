import QtQuick
import Lumavert.Ui

// The small heading above a group of settings rows.
Text {
    width: parent ? parent.width : implicitWidth
    textFormat: Text.PlainText
    font: Typography.sectionLabel
    color: Tokens.ink2
    horizontalAlignment: Text.AlignLeft
    wrapMode: Text.Wrap
}
