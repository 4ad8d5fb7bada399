import QtQuick
import Lumavert.Ui

// A writing tool as a card: icon, title, what it does, its key in the panel and a short
// before-and-after sample. Cards of the user's own tools show a pencil while hovered.
Rectangle {
    id: card

    property string symbol
    property string title
    property string detail
    // "Ctrl+3", or empty when the tool has no key.
    property string number
    // Null when absent.
    property var before: null
    property var after: null
    property bool editable: false
    property bool hovering: hover.hovered

    implicitHeight: Math.max(150, column.implicitHeight + 24)
    radius: 12
    color: Tokens.surface
    border.width: 0.5
    border.color: hovering && editable ? Tokens.ink3 : Tokens.hairline

    HoverHandler { id: hover }

    Column {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: 8

        Row {
            width: parent.width
            spacing: 8

            Rectangle {
                width: 28
                height: 28
                radius: 8
                color: Tokens.primaryContainer
                Icon {
                    anchors.centerIn: parent
                    name: card.symbol
                    size: 14
                    color: Tokens.onPrimaryContainer
                }
            }
            Text {
                objectName: "cardTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 36 - trailing.width - 8
                text: card.title
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.DemiBold)
                color: Tokens.ink
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Row {
                id: trailing
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                Icon {
                    objectName: "pencil"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.editable && card.hovering
                    name: "pencil"
                    size: 13
                    color: Tokens.ink2
                }
                Keycap {
                    objectName: "numberKey"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.number !== ""
                    label: card.number
                }
            }
        }
        Text {
            objectName: "cardDetail"
            width: parent.width
            text: card.detail
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Normal)
            color: Tokens.ink2
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
        Column {
            objectName: "sample"
            visible: card.after !== null && card.after !== undefined
            width: parent.width
            spacing: 3

            Rectangle {
                width: parent.width
                height: 0.5
                color: Tokens.hairline
            }
            Item { width: 1; height: 5 }
            Text {
                objectName: "sampleBefore"
                visible: card.before !== null && card.before !== undefined
                width: parent.width
                text: visible ? card.before : ""
                textFormat: Text.PlainText
                font.family: Typography.sized(13, Font.Normal).family
                font.pixelSize: 13
                font.strikeout: true
                color: Tokens.ink3
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
            }
            Text {
                objectName: "sampleAfter"
                width: parent.width
                text: parent.visible ? card.after : ""
                textFormat: Text.PlainText
                font: Typography.sized(13, Font.Normal)
                color: Tokens.ink
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
            }
        }
    }
}
