import QtQuick
import QtQuick.Controls
import Lumavert.Ui
import Lumavert.App

// The practice sheet: hold the keys and say the sentence into the field. Starts empty each time.
Popup {
    id: sheet

    // title, say, keys and hint, as the intro's model gives them.
    property var practice: ({})
    property bool shown: false
    // A dictation is listening: the user sees that the keys are heard.
    property bool listening: ListeningSignal.live
    signal textEdited(string text)
    signal done()

    modal: true
    focus: true
    width: 460
    padding: 24
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape
    onShownChanged: shown ? open() : close()
    onOpened: { field.text = ""; field.forceActiveFocus() }
    onClosed: if (shown) sheet.done()

    background: Rectangle {
        radius: 14
        color: Tokens.surface
        border.width: 0.5
        border.color: Tokens.hairline
    }

    Column {
        width: parent.width
        spacing: 14

        Text {
            objectName: "practiceTitle"
            text: sheet.practice.title || ""
            textFormat: Text.PlainText
            font: Typography.sized(18, Font.DemiBold)
            color: Tokens.ink
        }
        Row {
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: sheet.practice.lead || ""
                textFormat: Text.PlainText
                font: Typography.body
                color: Tokens.ink2
            }
            Repeater {
                model: sheet.practice.keys || []
                Keycap { anchors.verticalCenter: parent.verticalCenter; label: modelData }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: sheet.practice.tail || ""
                textFormat: Text.PlainText
                font: Typography.body
                color: Tokens.ink2
            }
        }
        Text {
            objectName: "practiceSay"
            width: parent.width
            text: "“" + (sheet.practice.say || "") + "”"
            textFormat: Text.PlainText
            font: Typography.sized(16, Font.Medium)
            color: Tokens.ink
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "practiceHint"
            width: parent.width
            visible: text !== ""
            text: sheet.practice.hint || ""
            textFormat: Text.PlainText
            font: Typography.sized(13, Font.Normal)
            color: Tokens.ink2
            wrapMode: Text.Wrap
        }
        TextArea {
            id: field
            objectName: "practiceField"
            width: parent.width
            height: 90
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            placeholderText: qsTr("Your words land here")
            padding: 10
            font: Typography.body
            color: Tokens.ink
            placeholderTextColor: Tokens.ink3
            selectionColor: Tokens.selection
            background: Rectangle {
                radius: 8
                color: Tokens.canvas
                border.color: field.activeFocus ? Tokens.primary : Tokens.hairline
            }
            onTextChanged: sheet.textEdited(text)
        }
        Item {
            width: parent.width
            height: 28
            Row {
                objectName: "practiceListening"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                opacity: sheet.listening ? 1 : 0
                Behavior on opacity { PageMotion {} }
                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    width: wave.implicitWidth * wave.scale
                    height: 28
                    VoiceWave {
                        id: wave
                        anchors.verticalCenter: parent.verticalCenter
                        live: sheet.listening
                        bars: 8
                        scale: 0.4
                        transformOrigin: Item.Left
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Listening…")
                    textFormat: Text.PlainText
                    font: Typography.sized(13, Font.Medium)
                    color: Tokens.primary
                }
            }
            FilledButton {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                objectName: "practiceDone"
                text: qsTr("Done")
                onClicked: sheet.done()
            }
        }
    }
}
