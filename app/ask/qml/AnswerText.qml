import QtQuick
import Lumavert.Ui

// An answer as paragraphs and list items, its inline Markdown styled, laid out right to left
// when most of its letters are. The model escapes every text of the answer: only its own style
// tags reach the styled text.
Column {
    id: answer

    property QtObject panel
    property string text
    readonly property bool rightToLeft: panel ? panel.answerRightToLeft(text) : false

    objectName: "answerText"
    spacing: 8
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    Repeater {
        model: answer.panel ? answer.panel.blocks(answer.text) : []
        delegate: Row {
            id: block
            required property var modelData
            readonly property bool listed: modelData.bullet !== ""
            width: answer.width
            spacing: 6
            leftPadding: listed ? 4 : 0

            Text {
                id: bullet
                visible: block.listed
                text: block.modelData.bullet
                textFormat: Text.PlainText
                font: Typography.sized(15, Font.Normal)
                color: Tokens.floatingInk(0.78)
            }
            Text {
                objectName: "answerBlock"
                width: block.width - block.leftPadding - (block.listed ? bullet.width + block.spacing : 0)
                text: block.modelData.markup
                textFormat: Text.StyledText
                wrapMode: Text.Wrap
                lineHeight: 1.15
                // Mirrored with the column: leading is the right edge for right-to-left answers.
                horizontalAlignment: Text.AlignLeft
                font: Typography.sized(15, Font.Normal)
                color: Tokens.floatingInk(1.0)
            }
        }
    }
}
