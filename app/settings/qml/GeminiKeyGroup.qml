import QtQuick
import QtQuick.Controls
import Lumavert.Ui

// The Gemini group of the account tab: the key field with Save or Test, and the status line.
Rectangle {
    id: group

    property QtObject section
    property bool confirmingRemoveKey: false

    function tone(name) {
        return name === "success" ? Tokens.success : name === "danger" ? Tokens.danger
            : name === "warning" ? Tokens.warning : name === "ink" ? Tokens.ink : Tokens.ink2
    }

    implicitWidth: 520
    implicitHeight: content.implicitHeight + 32
    radius: 12
    color: Tokens.surface
    border.color: Tokens.hairline
    border.width: 0.5

    Column {
        id: content
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        SectionLabel {
            text: qsTr("Gemini")
        }
        Row {
            width: parent.width
            spacing: 8

            TextField {
                id: keyField
                objectName: "keyField"
                width: parent.width - action.width - parent.spacing
                height: 30
                leftPadding: 12
                rightPadding: 12
                topPadding: 0
                bottomPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                echoMode: TextInput.Password
                font: Typography.sized(14, Font.Normal)
                color: Tokens.ink
                selectionColor: Tokens.selection
                Accessible.name: qsTr("Gemini API key")
                // Qt gives a password field no name and reads its placeholder as its
                // description; the placeholder drawn is the row below.
                placeholderText: qsTr("Gemini API key")
                placeholderTextColor: "transparent"
                text: group.section.apiKeyDraft
                onTextEdited: group.section.apiKeyDraft = text
                onAccepted: group.section.saveKey()
                background: Rectangle {
                    radius: 10
                    color: Tokens.canvas
                    border.color: keyField.activeFocus ? Tokens.primary : Tokens.hairline
                    border.width: keyField.activeFocus ? 1 : 0.5
                }

                Row {
                    objectName: "placeholder"
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    visible: keyField.text.length === 0
                    Accessible.ignored: true

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: group.section.hasStoredKey
                        textFormat: Text.PlainText
                        font.family: Typography.mono.family
                        font.pixelSize: 12
                        color: Tokens.ink3
                        text: group.section.maskedKey
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        font: Typography.sized(group.section.hasStoredKey ? 12 : 14, Font.Normal)
                        color: Tokens.ink3
                        text: group.section.hasStoredKey ? qsTr("   saved in keyring") : qsTr("Paste your Gemini key")
                    }
                }
            }
            Loader {
                id: action
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: group.section.showsTest ? testButton : saveButton
            }
        }
        Row {
            width: parent.width
            spacing: 8

            Row {
                id: statusLine
                objectName: "statusLine"
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Accessible.role: Accessible.StaticText
                Accessible.name: sentence.text

                BusySpinner {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: group.section.keyStatus === "validating"
                    running: visible
                    width: 14
                    height: 14
                }
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: group.section.icon !== ""
                    name: group.section.icon
                    size: 14
                    color: group.tone(group.section.iconTone)
                }
                Text {
                    id: sentence
                    objectName: "sentence"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Medium)
                    color: group.tone(group.section.sentenceTone)
                    text: group.section.sentence
                }
            }
            Item {
                width: Math.max(8, parent.width - statusLine.width - removeButton.width - 2 * parent.spacing)
                height: 1
            }
            QuietButton {
                id: removeButton
                objectName: "removeKey"
                visible: group.section.hasStoredKey && !group.confirmingRemoveKey
                controlSize: "small"
                destructive: true
                text: qsTr("Remove key…")
                onClicked: group.confirmingRemoveKey = true
            }
        }
        Column {
            objectName: "removeConfirmation"
            visible: group.confirmingRemoveKey
            width: parent.width
            spacing: 8

            Text {
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font: Typography.bodyStrong
                color: Tokens.ink
                text: qsTr("Remove your Gemini key from this computer?")
            }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font: Typography.callout
                color: Tokens.ink2
                text: qsTr("Lumavert can't transcribe until you add a key again.")
            }
            Row {
                spacing: 8
                QuietButton {
                    text: qsTr("Cancel")
                    onClicked: group.confirmingRemoveKey = false
                }
                QuietButton {
                    objectName: "confirmRemove"
                    destructive: true
                    text: qsTr("Remove key")
                    onClicked: {
                        group.confirmingRemoveKey = false
                        group.section.removeKey()
                    }
                }
            }
        }
    }

    Component {
        id: saveButton
        PrimaryButton {
            objectName: "save"
            text: qsTr("Save")
            enabled: group.section.actionEnabled
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Check the key with Google, then save it to your keyring")
            onClicked: group.section.saveKey()
        }
    }
    Component {
        id: testButton
        QuietButton {
            objectName: "test"
            text: qsTr("Test")
            enabled: group.section.actionEnabled
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Check the saved key with Google")
            onClicked: group.section.testKey()
        }
    }
}
