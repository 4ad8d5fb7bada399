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
        objectName: "polishInstructionRow"
        width: bar.width
        height: 34
        radius: 10
        color: Tokens.canvas
        border.width: instruction.activeFocus ? 1.5 : 0.5
        border.color: instruction.activeFocus ? Tokens.primary : Tokens.hairline
        readonly property bool usable: !bar.running && !bar.blank

        function apply() {
            const said = instruction.text.trim()
            if (said === "" || !usable)
                return
            bar.model.polish("instruct", said)
            instruction.text = ""
        }

        Icon {
            id: sparkles
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            name: "sparkles"
            size: 12
            color: Tokens.primary
        }
        TextInput {
            id: instruction
            objectName: "polishInstruction"
            anchors.left: sparkles.right
            anchors.leftMargin: 6
            anchors.right: applyButton.left
            anchors.rightMargin: 6
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            verticalAlignment: TextInput.AlignVCenter
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink
            selectionColor: Tokens.selection
            clip: true
            readOnly: !parent.usable
            Accessible.name: "Tell Lumavert what to change"
            onAccepted: parent.apply()
            Text {
                visible: instruction.text === ""
                anchors.verticalCenter: parent.verticalCenter
                text: "Tell Lumavert what to change…"
                textFormat: Text.PlainText
                font: instruction.font
                color: Tokens.ink3
            }
        }
        MouseArea {
            id: applyButton
            objectName: "polishApply"
            readonly property bool ready: instruction.text.trim() !== "" && parent.usable
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            enabled: ready
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            Accessible.role: Accessible.Button
            Accessible.name: "Apply"
            Accessible.onPressAction: parent.apply()
            activeFocusOnTab: true
            Keys.onSpacePressed: parent.apply()
            Keys.onReturnPressed: parent.apply()
            FocusMark {}
            onClicked: parent.apply()
            Icon {
                anchors.fill: parent
                name: "arrow.up.circle.fill"
                size: 18
                color: instruction.text !== "" ? Tokens.primary : Tokens.ink3
            }
            ShellToolTip {
                shown: applyButton.containsMouse
                text: "Change the draft (or the selected part)"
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
