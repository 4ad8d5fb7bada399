import QtQuick
import Lumavert.Ui

// The content of the writing-tools panel: the instruction row, then one body per phase, on a
// glass card inside a margin that leaves room for its shadow. Without a compositor the panel's
// window says so: clear pixels would show black, so there is no margin and no shadow, and the
// card is opaque.
Item {
    id: view

    property QtObject panel
    readonly property QtObject model: panel ? panel.model : null
    readonly property string phase: model ? model.phaseName : ""
    readonly property QtObject panelWindow: Window.window
    readonly property bool composited: !panelWindow || panelWindow.composited !== false
    readonly property real margin: panelWindow && panelWindow.cardMargin !== undefined
        ? panelWindow.cardMargin : 30
    PanelInk { id: colors }

    // Typing goes to the instruction field again once the language search is gone.
    onPhaseChanged: if (phase !== "pickLanguage") field.forceActiveFocus()
    implicitWidth: 440 + 2 * margin
    implicitHeight: card.height + 2 * margin

    // Under the translucent glass: no X11 compositor blurs what is behind, and the text of the
    // window behind would show through the instruction row.
    Rectangle {
        objectName: "cardBacking"
        x: view.margin
        y: view.margin
        width: card.width
        height: card.height
        radius: 22
        color: Tokens.surface
    }
    // A soft shadow: a few widening rounded outlines under the card.
    Repeater {
        model: view.composited ? 4 : 0
        delegate: Rectangle {
            required property int index
            x: view.margin - (index + 1) * 3
            y: view.margin - (index + 1) * 3 + 4
            width: card.width + (index + 1) * 6
            height: card.height + (index + 1) * 6
            radius: 22 + (index + 1) * 3
            color: "transparent"
            border.width: 3
            border.color: Qt.rgba(0, 0, 0, (Tokens.dark ? 0.16 : 0.06) * (4 - index) / 4)
        }
    }
    GlassSurface {
        id: card
        objectName: "card"
        x: view.margin
        y: view.margin
        width: 440
        height: stack.implicitHeight
        glassStyle: "floating"
        radius: 22
        // The rim takes its busy look while a tool runs.
        active: !!(view.panel && view.panel.running)

        Column {
            id: stack
            width: parent.width

            Item {
                objectName: "instructionRow"
                width: parent.width
                height: 44

                Icon {
                    id: sparkle
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: "sparkles"
                    color: Tokens.aiColor(0.5, 1.0)
                    size: 15
                }
                TextInput {
                    id: field
                    objectName: "instruction"
                    anchors.left: sparkle.right
                    anchors.leftMargin: 8
                    anchors.right: run.visible ? run.left : parent.right
                    anchors.rightMargin: run.visible ? 8 : 16
                    anchors.verticalCenter: parent.verticalCenter
                    focus: true
                    clip: true
                    text: view.model ? view.model.instruction : ""
                    font: Typography.sized(15, Font.Normal)
                    color: colors.of(1.0)
                    selectionColor: Tokens.selection
                    selectByMouse: true
                    Accessible.role: Accessible.EditableText
                    activeFocusOnTab: true
                    Accessible.name: placeholder.text
                    onTextEdited: view.model.instruction = text
                    Keys.onReturnPressed: (event) => { event.accepted = true; view.panel.returnPressed() }
                    Keys.onEnterPressed: (event) => { event.accepted = true; view.panel.returnPressed() }

                    Text {
                        id: placeholder
                        objectName: "placeholder"
                        anchors.fill: parent
                        visible: field.text === ""
                        text: view.panel ? view.panel.placeholder : ""
                        textFormat: Text.PlainText
                        font: field.font
                        color: colors.of(0.58)
                        elide: Text.ElideRight
                    }
                }
                PlainButton {
                    id: run
                    objectName: "run"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    visible: view.model !== null && view.model.instruction !== ""
                    systemImage: "arrow.up.circle.fill"
                    iconSize: 20
                    help: "Run (Return)"
                    onClicked: view.model.runInstruction()
                }
            }
            Rectangle {
                width: parent.width
                height: 0.5
                color: colors.of(0.16)
            }
            Item {
                width: parent.width
                height: body.item ? body.item.implicitHeight + 24 : 0

                Loader {
                    id: body
                    objectName: "body"
                    x: 12
                    y: 12
                    width: parent.width - 24
                    sourceComponent: view.phase === "consent" ? consentBody
                        : view.phase === "running" ? runningBody
                        : view.phase === "failed" ? failedBody
                        : view.phase === "tools" ? toolsBody
                        : view.phase === "pickTone" ? toneBody
                        : view.phase === "pickLanguage" ? languageBody
                        : view.phase === "result" && view.model.hasOutcome ? resultBody : null
                }
            }
        }
    }

    Shortcut { sequence: "Escape"; onActivated: view.panel.requestClose() }
    Shortcut {
        sequence: "Ctrl+Return"
        enabled: view.phase === "result"
        onActivated: view.panel.replaceResult()
    }
    Repeater {
        model: 9
        delegate: Item {
            required property int index
            Shortcut {
                sequence: "Ctrl+" + (index + 1)
                enabled: view.phase === "tools"
                onActivated: view.panel.runShortcut(index + 1)
            }
        }
    }

    Component {
        id: consentBody
        Column {
            spacing: 12
            Row {
                spacing: 6
                Icon { anchors.verticalCenter: parent.verticalCenter; name: "eye"; color: colors.of(1.0); size: 15 }
                Text {
                    objectName: "consentTitle"
                    text: view.panel.consentTitle
                    textFormat: Text.PlainText
                    font: Typography.sized(14, Font.DemiBold)
                    color: colors.of(1.0)
                }
            }
            Text {
                width: parent.width
                text: "Lumavert reads the text in the window you're using and sends it to Google with your Gemini key, only when you use Explain or Reply."
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: colors.of(0.76)
                wrapMode: Text.Wrap
            }
            Item {
                width: parent.width
                height: 34
                QuietButton {
                    objectName: "consentCancel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Cancel"
                    onClicked: view.panel.backToTools()
                }
                FilledButton {
                    objectName: "consentContinue"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Continue"
                    onClicked: view.panel.consentContinue()
                }
            }
        }
    }
    Component {
        id: runningBody
        Item {
            implicitHeight: 44
            Row {
                x: 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                ThinkingDots { anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "progress"
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.panel.runningText
                    textFormat: Text.PlainText
                    font: Typography.sized(14, Font.Normal)
                    color: colors.of(0.76)
                }
            }
        }
    }
    Component {
        id: failedBody
        Column {
            spacing: 12
            Row {
                width: parent.width
                spacing: 6
                Icon { name: "exclamationmark.circle.fill"; color: colors.of(1.0); size: 16 }
                Text {
                    objectName: "failure"
                    width: parent.width - 22
                    text: view.model.failureMessage
                    textFormat: Text.PlainText
                    // Read out when it comes: a screen reader otherwise never hears why.
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                    font: Typography.sized(14, Font.Normal)
                    color: colors.of(1.0)
                    wrapMode: Text.Wrap
                }
            }
            Row {
                spacing: 8
                FilledButton {
                    objectName: "openSettings"
                    visible: view.model.keyProblem
                    text: "Open Settings"
                    onClicked: view.panel.requestSettings()
                }
                FilledButton {
                    objectName: "failedTryAgain"
                    visible: !view.model.keyProblem
                    text: "Try again"
                    onClicked: view.model.tryAgain()
                }
                QuietButton {
                    objectName: "back"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Back"
                    onClicked: view.panel.backToTools()
                }
            }
        }
    }
    Component {
        id: toolsBody
        ToolsBody { panel: view.panel }
    }
    Component {
        id: toneBody
        Column {
            spacing: 8
            PlainButton {
                objectName: "toneBack"
                systemImage: "chevron.left"
                text: "Change Tone"
                pixelSize: 14
                weight: Font.DemiBold
                tint: colors.of(1.0)
                onClicked: view.panel.backToTools()
            }
            Grid {
                id: tones
                width: parent.width
                columns: 3
                columnSpacing: 6
                rowSpacing: 6
                Repeater {
                    model: view.panel.tones
                    delegate: Chip {
                        required property var modelData
                        objectName: "tone_" + modelData.id
                        width: (tones.width - 2 * tones.columnSpacing) / 3
                        text: modelData.label
                        onClicked: view.panel.chooseTone(modelData.id)
                    }
                }
            }
        }
    }
    Component {
        id: languageBody
        LanguagePicker { panel: view.panel }
    }
    Component {
        id: resultBody
        ResultBody { panel: view.panel }
    }
}
