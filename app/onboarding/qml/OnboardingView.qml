import QtQuick
import QtQuick.Controls
import Lumavert.Ui

// The first-run steps, one at a time, with the way on and back at the bottom.
Rectangle {
    id: view

    property QtObject model

    color: Tokens.canvas
    implicitWidth: 640
    implicitHeight: 520

    Column {
        id: page
        objectName: "page"
        anchors.top: parent.top
        anchors.topMargin: 48
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 64, 480)
        spacing: 20

        LumavertMark {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 32
        }
        AccentHeadline {
            objectName: "headline"
            anchors.horizontalCenter: parent.horizontalCenter
            size: 28
            text: [qsTr("Speak, and it is written"), qsTr("Your Gemini key"),
                qsTr("Your microphone"), qsTr("Text goes where you type"),
                view.model.talkKeyTexts.keyStepTitle, qsTr("Try it"), qsTr("You're ready")][view.model.step]
            accentWord: [qsTr("written"), qsTr("Gemini"), qsTr("microphone"), qsTr("type"),
                view.model.talkKeyTexts.keyStepAccent, qsTr("Try"), qsTr("ready")][view.model.step]
        }
        Text {
            objectName: "explanation"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font: Typography.body
            color: Tokens.ink2
            text: [view.model.talkKeyTexts.welcome,
                qsTr("Lumavert sends your speech to Gemini with your own API key. It is kept in your keyring, never in a file."),
                qsTr("Say something: the bars follow your voice."),
                qsTr("Lumavert types your words into the field you are writing in. It finds that field through your desktop's accessibility support."),
                view.model.talkKeyTexts.keyStep, view.model.talkKeyTexts.tryIt,
                view.model.talkKeyTexts.done][view.model.step]
        }

        // The key.
        Column {
            objectName: "keyStep"
            visible: view.model.stepName === "geminiKey"
            width: parent.width
            spacing: 10

            TextField {
                id: keyField
                objectName: "keyField"
                width: parent.width
                echoMode: TextInput.Password
                placeholderText: view.model.hasStoredKey ? qsTr("A key is stored; paste another to replace it") : qsTr("Paste your Gemini API key")
                font: Typography.body
                leftPadding: 10
                rightPadding: 10
                topPadding: 8
                bottomPadding: 8
                color: Tokens.ink
                placeholderTextColor: Tokens.ink3
                selectionColor: Tokens.selection
                background: Rectangle {
                    radius: 8
                    color: Tokens.surface
                    border.color: keyField.activeFocus ? Tokens.primary : Tokens.hairline
                }
                onAccepted: view.model.submitKey(text)
            }
            PrimaryButton {
                objectName: "testKey"
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.model.keyStatus === "testing" ? qsTr("Checking…") : qsTr("Save and test")
                enabled: view.model.keyStatus !== "testing" && keyField.text.length > 0
                onClicked: view.model.submitKey(keyField.text)
            }
            Text {
                objectName: "getKey"
                anchors.horizontalCenter: parent.horizontalCenter
                textFormat: Text.PlainText
                font: Typography.callout
                color: Tokens.primary
                text: qsTr("Get a key ↗")
                Accessible.role: Accessible.Link
                Accessible.name: text
                Accessible.onPressAction: Qt.openUrlExternally("https://aistudio.google.com/apikey")
                activeFocusOnTab: true
                Keys.onSpacePressed: Qt.openUrlExternally("https://aistudio.google.com/apikey")
                Keys.onReturnPressed: Qt.openUrlExternally("https://aistudio.google.com/apikey")
                FocusMark {}
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Qt.openUrlExternally("https://aistudio.google.com/apikey")
                }
            }
            Text {
                objectName: "keyMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font: Typography.callout
                visible: text.length > 0
                text: view.model.keyMessage
                color: view.model.keyStatus === "valid" ? Tokens.success
                    : view.model.keyStatus === "testing" ? Tokens.ink2 : Tokens.danger
            }
        }

        // The microphone.
        Column {
            objectName: "microphoneStep"
            visible: view.model.stepName === "microphone"
            width: parent.width
            spacing: 14

            LumavertWaveform {
                objectName: "level"
                anchors.horizontalCenter: parent.horizontalCenter
                level: view.model.micLevel
                bars: 13
                barWidth: 4
                gap: 6
                minHeight: 6
                maxHeight: 44
            }
            Text {
                objectName: "microphoneName"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font: Typography.callout
                color: view.model.microphones.length > 0 ? Tokens.ink : Tokens.danger
                text: view.model.microphones.length > 0 ? view.model.microphones[0]
                    : qsTr("No microphone is connected.")
            }
        }

        // Accessibility.
        Column {
            objectName: "accessibilityStep"
            visible: view.model.stepName === "accessibility"
            width: parent.width
            spacing: 10

            Text {
                objectName: "accessibilityStatus"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font: Typography.bodyStrong
                color: view.model.accessibilityStatus === "working" ? Tokens.success : Tokens.warning
                text: view.model.accessibilityStatus === "working" ? qsTr("Lumavert can find the field you are writing in.")
                    : view.model.accessibilityStatus === "switchedOff" ? qsTr("Assistive technologies are turned off, so Lumavert can't find the field you are writing in and will paste your words instead. To have them typed, turn them on in system settings.")
                    : qsTr("Lumavert can't find the field you are writing in yet, so it will paste your words instead. To have them typed, turn on assistive technologies in system settings (the at-spi2-core package).")
            }
            QuietButton {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Check again")
                onClicked: view.model.checkAccessibility()
            }
        }

        // The talk key.
        Column {
            objectName: "talkKeyStep"
            visible: view.model.stepName === "talkKey" && view.model.talkKeyTexts.keyShown
            width: parent.width
            spacing: 10

            Keycap {
                objectName: "talkKeycap"
                anchors.horizontalCenter: parent.horizontalCenter
                large: true
                label: view.model.talkKeyLabel
                pressed: view.model.talkKeyHeld
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                font: Typography.callout
                color: view.model.talkKeySeen ? Tokens.success : Tokens.ink3
                text: view.model.talkKeySeen ? qsTr("Got it.") : qsTr("Waiting for the key…")
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                font: Typography.callout
                color: Tokens.ink2
                text: qsTr("No such key on your keyboard? Pick another:")
            }
            Row {
                objectName: "otherTalkKeys"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Accessible.role: Accessible.Grouping
                Accessible.name: qsTr("Talk key")
                Repeater {
                    model: view.model.talkKeys
                    Item {
                        id: otherKey
                        required property var modelData
                        readonly property bool chosen: modelData.value === view.model.talkKey
                        objectName: "talkKey-" + modelData.value
                        width: cap.implicitWidth + 16
                        height: 28
                        activeFocusOnTab: true
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: modelData.label
                        Accessible.checked: chosen
                        Accessible.onPressAction: view.model.chooseTalkKey(modelData.value)
                        Keys.onSpacePressed: view.model.chooseTalkKey(modelData.value)
                        Keys.onReturnPressed: view.model.chooseTalkKey(modelData.value)
                        FocusMark {}
                        Rectangle {
                            anchors.fill: parent
                            radius: 8
                            color: otherKey.chosen ? Tokens.primaryContainer : "transparent"
                            border.width: otherKey.chosen ? 1 : 0
                            border.color: Tokens.alpha(Tokens.primary, 0.55)
                        }
                        Keycap {
                            id: cap
                            anchors.centerIn: parent
                            label: otherKey.modelData.label
                            pressed: otherKey.chosen
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: view.model.chooseTalkKey(otherKey.modelData.value)
                        }
                    }
                }
            }
        }

        // Try it.
        TextArea {
            id: tryField
            objectName: "tryItField"
            visible: view.model.stepName === "tryIt"
            width: parent.width
            height: 96
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font: Typography.body
            placeholderText: qsTr("Your words land here")
            padding: 10
            color: Tokens.ink
            placeholderTextColor: Tokens.ink3
            selectionColor: Tokens.selection
            background: Rectangle {
                radius: 8
                color: Tokens.surface
                border.color: tryField.activeFocus ? Tokens.primary : Tokens.hairline
            }
            text: view.model.tryItText
            onTextChanged: view.model.tryItText = text
        }
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 28
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12

        QuietButton {
            objectName: "back"
            // The height of Continue beside it.
            controlSize: "large"
            visible: view.model.step > 0 && view.model.stepName !== "done"
            text: qsTr("Back")
            onClicked: view.model.back()
        }
        PrimaryButton {
            objectName: "continue"
            visible: view.model.stepName !== "done"
            enabled: view.model.canContinue
            text: view.model.step === 0 ? qsTr("Get started") : view.model.stepName === "tryIt" ? qsTr("Finish") : qsTr("Continue")
            onClicked: view.model.stepName === "tryIt" ? view.model.finish() : view.model.next()
        }
        PrimaryButton {
            objectName: "close"
            visible: view.model.stepName === "done"
            text: qsTr("Start dictating")
            onClicked: Window.window.close()
        }
    }
}
