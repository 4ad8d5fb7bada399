import QtQuick
import Lumavert.Ui

// A titled card of settings rows, with an optional note under it.
Column {
    id: group

    property string title
    property string footer
    default property alias rows: card.data

    width: parent ? parent.width : implicitWidth
    spacing: 8

    SectionLabel {
        visible: group.title !== ""
        text: group.title
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Rectangle {
        width: group.width
        height: card.implicitHeight
        radius: 12
        color: Tokens.surface
        border.width: 0.5
        border.color: Tokens.hairline

        Column {
            id: card
            width: parent.width
        }
    }
    Text {
        visible: group.footer !== ""
        width: group.width
        text: group.footer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Typography.sized(12, Font.Normal)
        color: Tokens.ink2
    }
}
