import QtQuick
import Lumavert.Ui

// A titled card of the Summary tab: a heading, then its text or its marked entries.
Column {
    id: section

    property string title
    // Entries shown as marked rows; with `text` set instead, one paragraph.
    property var entries: []
    property string text
    property string mark: "•"
    default property alias extra: holder.data

    width: parent ? parent.width : implicitWidth
    spacing: 8

    SectionLabel {
        text: section.title
    }
    CardBackground {
        width: parent.width
        height: body.implicitHeight + 32
        padding: 16
        Column {
            id: body
            width: parent.width
            spacing: 8
            Text {
                visible: section.text !== ""
                width: parent.width
                text: section.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeight: 1.2
                font: Typography.sized(14, Font.Normal)
                color: Tokens.ink
                // A mirrored layout turns Left into right.
                horizontalAlignment: /^[^A-Za-z]*[\u0590-\u08FF]/.test(text) && !LayoutMirroring.enabled
                    ? Text.AlignRight : Text.AlignLeft
            }
            Repeater {
                model: section.entries
                Row {
                    required property string modelData
                    width: body.width
                    spacing: 8
                    LayoutMirroring.enabled: body.LayoutMirroring.enabled
                        || (/[\u0590-\u08FF]/.test(modelData.substring(0, 80))
                            && (modelData.substring(0, 80).match(/[\u0590-\u08FF]/g) || []).length
                                > (modelData.substring(0, 80).match(/[A-Za-z]/g) || []).length)
                    LayoutMirroring.childrenInherit: true
                    Text {
                        text: section.mark
                        textFormat: Text.PlainText
                        font: Typography.sized(14, Font.DemiBold)
                        color: Tokens.primary
                    }
                    Text {
                        width: body.width - 20
                        text: parent.modelData
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Typography.sized(14, Font.Normal)
                        color: Tokens.ink
                        // Mirrored with its row: the row's leading edge.
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }
            Item {
                id: holder
                width: parent.width
                height: childrenRect.height
            }
        }
    }
}
