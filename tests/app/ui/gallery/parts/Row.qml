import QtQuick
import Lumavert.Ui

// One labelled row of a gallery page.
Column {
    id: row

    property string label
    default property alias items: line.data

    spacing: 6

    Text {
        text: row.label
        textFormat: Text.PlainText
        font: Typography.caption
        color: Tokens.ink2
    }
    Row {
        id: line
        spacing: 16
    }
}
