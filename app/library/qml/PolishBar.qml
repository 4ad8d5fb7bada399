import QtQuick
import Lumavert.Ui

// Polishes the open draft, or its selection: a few tools and two tones as chips and a field to
// say what to change; the progress and the outcome show under them.
Column {
    id: bar

    // DraftsModel.
    property var model
    readonly property bool running: model && model.working !== ""
    readonly property bool blank: !model || model.currentBlank

    function focusInstruction() { instruction.forceActiveFocus() }

    spacing: 8

    Row {
        spacing: 6
        Repeater {
            // The tools by their raw values, as the model reads them.
            model: [
                { name: "fix", tool: "magic_fix", option: "", title: "Fix" },
                { name: "shorter", tool: "concise_text", option: "", title: "Shorter" },
                { name: "professional", tool: "change_tone", option: "professional",
                    title: "Professional" },
                { name: "casual", tool: "change_tone", option: "informal", title: "Casual" }
            ]
            QuietButton {
                required property var modelData
                objectName: "polish_" + modelData.name
                controlSize: "small"
                text: modelData.title
                enabled: !bar.running && !bar.blank
                onClicked: bar.model.polish(modelData.tool, modelData.option)
            }
        }
    }
    Rectangle {
        width: bar.width
        height: 30
        radius: 15
        color: Tokens.group
        border.width: instruction.activeFocus ? 1.5 : 0.75
        border.color: instruction.activeFocus ? Tokens.primary : Tokens.hairline

        TextInput {
            id: instruction
            objectName: "polishInstruction"
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            verticalAlignment: TextInput.AlignVCenter
            font: Typography.sized(13, Font.Normal)
            color: Tokens.ink
            selectionColor: Tokens.selection
            clip: true
            readOnly: bar.running
            Accessible.name: "Say what to change"
            onAccepted: {
                if (text.trim() === "")
                    return
                bar.model.polish("instruct", text.trim())
                text = ""
            }
            Text {
                visible: instruction.text === ""
                anchors.verticalCenter: parent.verticalCenter
                text: "Say what to change, then press Enter"
                textFormat: Text.PlainText
                font: instruction.font
                color: Tokens.ink3
            }
        }
    }
    Text {
        objectName: "polishStatus"
        width: bar.width
        visible: text !== ""
        text: bar.model ? (bar.model.working !== "" ? bar.model.working : bar.model.status) : ""
        textFormat: Text.PlainText
        font: Typography.sized(12, Font.Normal)
        color: Tokens.ink2
        wrapMode: Text.Wrap
    }
}
