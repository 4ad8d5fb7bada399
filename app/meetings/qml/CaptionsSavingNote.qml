import QtQuick
import Lumavert.Ui

// The one-time card telling what the call's own captions saved on the user's Gemini key;
// takes no space for any meeting but the one it was recorded for.
CardBackground {
    id: note

    // The two sentences, or none.
    property var lines: []

    objectName: "captionsSavingNote"
    readonly property bool shown: !!(lines && lines.length === 2)
    visible: shown
    width: parent ? parent.width : implicitWidth
    height: shown ? implicitHeight : 0
    padding: 16

    Row {
        width: parent.width
        spacing: 10

        Rectangle {
            width: 26
            height: 26
            radius: 8
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop {
                    position: 0
                    color: Tokens.aiColors.length > 0 ? Tokens.aiColors[0] : Tokens.primary
                }
                GradientStop {
                    position: 1
                    color: Tokens.aiColors.length > 0
                           ? Tokens.aiColors[Tokens.aiColors.length - 1] : Tokens.primary
                }
            }
            Icon {
                anchors.centerIn: parent
                name: "checkmark"
                size: 12
                color: "white"
            }
        }
        Column {
            width: parent.width - 36
            spacing: 2
            Text {
                objectName: "captionsSavingFirst"
                width: parent.width
                text: note.shown ? note.lines[0] : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Typography.sized(14, Font.DemiBold)
                color: Tokens.ink
            }
            Text {
                objectName: "captionsSavingSecond"
                width: parent.width
                text: note.shown ? note.lines[1] : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink2
            }
        }
    }
}
