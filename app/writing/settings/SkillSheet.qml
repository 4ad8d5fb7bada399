import QtQuick
import QtQuick.Controls.Basic as Controls
import Lumavert.Ui

// One skill's whole guide, to read; the apps and keywords stay out of it.
Rectangle {
    id: sheet

    // The skill shown: a map with name, summary and instructions.
    property var skill: ({})
    signal done()

    width: 520
    height: column.implicitHeight + 48
    radius: 12
    color: Tokens.canvas
    border.width: 0.5
    border.color: Tokens.hairline

    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: sheet.done()
    }
    Shortcut {
        sequence: StandardKey.Cancel
        onActivated: sheet.done()
    }

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 12

        Text {
            objectName: "sheetName"
            width: parent.width
            text: sheet.skill.name || ""
            textFormat: Text.PlainText
            font: Typography.sized(17, Font.DemiBold)
            color: Tokens.ink
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "sheetSummary"
            visible: text !== ""
            width: parent.width
            text: sheet.skill.summary || ""
            textFormat: Text.PlainText
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink2
            wrapMode: Text.Wrap
        }
        Rectangle {
            width: parent.width
            height: Math.min(320, guide.implicitHeight)
            radius: 8
            color: Tokens.surface
            border.width: 0.75
            border.color: Tokens.hairline

            Controls.ScrollView {
                id: scroll
                anchors.fill: parent
                anchors.margins: 1
                contentWidth: availableWidth
                Controls.ScrollBar.vertical.policy: guide.implicitHeight > 320
                    ? Controls.ScrollBar.AlwaysOn : Controls.ScrollBar.AsNeeded
                clip: true

                TextEdit {
                    id: guide
                    objectName: "sheetInstructions"
                    width: scroll.availableWidth
                    padding: 12
                    readOnly: true
                    selectByMouse: true
                    text: sheet.skill.instructions || ""
                    textFormat: TextEdit.PlainText
                    font: Typography.sized(14, Font.Normal)
                    color: Tokens.ink
                    selectionColor: Tokens.selection
                    selectedTextColor: Tokens.ink
                    wrapMode: TextEdit.Wrap
                }
            }
        }
        Item {
            width: parent.width
            height: doneButton.implicitHeight

            QuietButton {
                id: doneButton
                objectName: "sheetDone"
                anchors.right: parent.right
                controlSize: "large"
                text: qsTr("Done")
                onClicked: sheet.done()
            }
        }
    }
}
