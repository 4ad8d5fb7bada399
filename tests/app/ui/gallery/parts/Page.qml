import QtQuick
import Lumavert.Ui

// A gallery page: the canvas colour around a column of labelled rows.
Rectangle {
    id: page

    property string title
    default property alias rows: column.data

    width: Math.max(column.width, heading.implicitWidth) + 48
    height: column.height + heading.height + 56
    color: Tokens.canvas

    Text {
        id: heading
        x: 24
        y: 20
        text: page.title
        textFormat: Text.PlainText
        font: Typography.sheetTitle
        color: Tokens.ink
    }
    Column {
        id: column
        x: 24
        y: heading.y + heading.height + 16
        spacing: 18
    }
}
