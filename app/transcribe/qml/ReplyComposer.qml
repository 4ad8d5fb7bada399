import QtQuick
import QtQuick.Controls.Basic as C
import Lumavert.Ui

// The footer while the user answers: the instruction, said or typed, then the reply written
// "as you" with Paste (when the chat is known), Copy and Try again.
Column {
    id: composer

    property QtObject panel
    readonly property string state_: panel ? panel.reply.state : "idle"
    readonly property bool listening: state_ === "listening"
    readonly property bool writing: state_ === "writing"
    readonly property color red: Tokens.dark ? Qt.rgba(255 / 255, 117 / 255, 109 / 255, 1) : Qt.rgba(202 / 255, 0, 20 / 255, 1)

    objectName: "replyComposer"
    spacing: 8

    function focusField() { field.forceActiveFocus() }

    ErrorLine {
        objectName: "replyError"
        visible: composer.state_ === "failed"
        width: composer.width
        message: visible ? composer.panel.reply.text : ""
        onRetry: composer.panel.writeReply(true)
    }

    Column {
        objectName: "instructionEditor"
        visible: composer.state_ !== "done"
        width: composer.width
        spacing: 4

        Item {
            width: parent.width
            height: Math.max(field.implicitHeight, 26) + 16
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: Tokens.group
            }
            Item {
                id: micButton
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: mic.implicitWidth
                height: mic.implicitHeight
                // The pulse while it listens, on a holder: the button's own opacity shows
                // whether it can be pressed.
                SequentialAnimation on opacity {
                    running: composer.listening
                    loops: Animation.Infinite
                    alwaysRunToEnd: true
                    NumberAnimation { to: 0.45; duration: 600; easing.type: Easing.InOutSine }
                    NumberAnimation { to: 1; duration: 600; easing.type: Easing.InOutSine }
                }
                PlainButton {
                    id: mic
                    objectName: "micButton"
                    enabled: !composer.writing
                    symbol: composer.listening ? "stop.circle.fill" : "mic.circle.fill"
                    symbolSize: 22
                    symbolColor: composer.listening ? composer.red : Tokens.primary
                    tip: composer.listening ? "Done speaking" : "Say your reply"
                    onClicked: composer.panel.toggleReplyVoice()
                }
            }
            C.TextArea {
                id: field
                objectName: "instructionField"
                x: micButton.x + micButton.width + 8
                anchors.verticalCenter: parent.verticalCenter
                width: sendSlot.x - 8 - x
                height: Math.min(implicitHeight, 4 * font.pixelSize * 1.35 + topPadding + bottomPadding)
                padding: 2
                background: null
                enabled: !composer.listening && !composer.writing
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font: Typography.sized(14, Font.Normal)
                color: Tokens.floatingInk(1.0)
                placeholderText: composer.listening ? "Listening — say what you want to answer" : "What do you want to say?"
                placeholderTextColor: Tokens.floatingInk(0.58)
                horizontalAlignment: composer.panel && composer.panel.instructionRightToLeft ? TextEdit.AlignRight : TextEdit.AlignLeft
                // While listening, the words heard so far.
                text: !composer.panel ? "" : composer.listening ? composer.panel.reply.text : composer.panel.replyInstruction
                onTextChanged: if (composer.panel && !composer.listening && text !== composer.panel.replyInstruction) composer.panel.editInstruction(text)
                Keys.onReturnPressed: (event) => {
                    if (event.modifiers & Qt.ShiftModifier) {
                        event.accepted = false
                        return
                    }
                    composer.panel.writeReply(false)
                }
                Keys.onEnterPressed: composer.panel.writeReply(false)
                // The panel takes no focus until the user clicks here; the chat stays active.
                TapHandler {
                    onTapped: {
                        composer.panel.focusWindow()
                        field.forceActiveFocus()
                    }
                }
            }
            Item {
                id: sendSlot
                x: parent.width - 12 - width
                width: 22
                height: 22
                anchors.verticalCenter: parent.verticalCenter
                BusySpinner {
                    objectName: "writingIndicator"
                    anchors.fill: parent
                    visible: composer.writing
                    running: visible
                }
                PlainButton {
                    objectName: "sendButton"
                    anchors.centerIn: parent
                    visible: !composer.writing
                    symbol: "arrow.up.circle.fill"
                    symbolSize: 20
                    symbolColor: Tokens.primary
                    tip: "Write the reply"
                    onClicked: composer.panel.writeReply(false)
                }
            }
        }
        Text {
            objectName: "replyHint"
            width: parent.width
            text: composer.panel ? composer.panel.replyHint : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Typography.sized(12, Font.Normal)
            color: Tokens.floatingInk(0.58)
        }
    }

    Column {
        objectName: "replyResult"
        visible: composer.state_ === "done"
        width: composer.width
        spacing: 8

        Item {
            width: parent.width
            height: changeButton.implicitHeight
            Text {
                objectName: "replyHeader"
                anchors.verticalCenter: parent.verticalCenter
                text: composer.panel ? composer.panel.replyHeader : ""
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.DemiBold)
                color: Tokens.floatingInk(0.58)
            }
            PlainButton {
                id: changeButton
                objectName: "changeButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                title: "Change"
                onClicked: composer.panel.changeReply()
            }
        }
        Item {
            width: parent.width
            height: replyText.implicitHeight + 24
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: Tokens.group
            }
            Paragraph {
                id: replyText
                objectName: "replyText"
                x: 12
                y: 12
                width: parent.width - 24
                text: composer.state_ === "done" ? composer.panel.reply.text : ""
                emphasis: true
            }
        }
        Row {
            id: actions
            readonly property bool pastes: composer.panel !== null && composer.panel.replyTargetName !== ""
            readonly property int count: pastes ? 3 : 2
            width: parent.width
            spacing: 8
            PanelActionButton {
                objectName: "pasteButton"
                visible: actions.pastes
                width: (actions.width - (actions.count - 1) * 8) / actions.count
                title: "Paste"
                symbol: "text.insert"
                icon: composer.panel ? composer.panel.replyTargetIcon : ""
                prominent: true
                tip: "Paste into " + (composer.panel ? composer.panel.replyTargetName : "")
                onClicked: composer.panel.paste()
            }
            PanelActionButton {
                objectName: "copyReplyButton"
                width: (actions.width - (actions.count - 1) * 8) / actions.count
                title: "Copy"
                symbol: "doc.on.doc"
                onClicked: composer.panel.copyReply()
            }
            PanelActionButton {
                objectName: "rewriteButton"
                width: (actions.width - (actions.count - 1) * 8) / actions.count
                title: "Try again"
                symbol: "arrow.clockwise"
                onClicked: composer.panel.writeReply(true)
            }
        }
    }
}
