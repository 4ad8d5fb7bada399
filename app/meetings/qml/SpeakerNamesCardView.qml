import QtQuick
import Lumavert.Ui

// "Who's speaking?": a row per voice with a clip to hear, a name field or the guess to
// confirm, and Not now (Cancel while editing) and Save.
Rectangle {
    id: view

    // SpeakerNamesCard.
    property var card

    implicitHeight: content.implicitHeight + 28
    height: visible ? implicitHeight : 0
    width: Math.min(500, parent ? parent.width : 500)
    radius: 14
    color: Tokens.surface
    border.width: 1
    border.color: Qt.rgba(Tokens.primary.r, Tokens.primary.g, Tokens.primary.b, 0.6)

    onCardChanged: if (card) card.prepare()
    Component.onDestruction: if (card) card.stopClip()

    Column {
        id: content
        x: 18
        y: 14
        width: parent.width - 36

        Text {
            text: "Who's speaking?"
            textFormat: Text.PlainText
            font: Typography.sized(15, Font.DemiBold)
            color: Tokens.primary
            bottomPadding: 4
        }
        Repeater {
            // By count: a new list of rows on each key would remake the fields under the
            // typing, and the focus would go back to the card's first one.
            model: view.card ? view.card.rows.length : 0
            Item {
                id: speakerRow
                required property int index
                readonly property var modelData: view.card ? view.card.rows[index] : ({})
                readonly property bool wanted: !!view.card && view.card.focused === modelData.label
                readonly property var stops: Tokens.aiColors
                objectName: "speakerRow"
                width: content.width
                height: 44

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: speakerRow.stops.length > 0 ? speakerRow.stops[Math.max(0, speakerRow.modelData.colorIndex) % speakerRow.stops.length] : Tokens.ink3
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 92
                        text: speakerRow.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Typography.sized(14, Font.DemiBold)
                        color: Tokens.ink
                    }
                    Rectangle {
                        objectName: "hear"
                        visible: !!(view.card && view.card.hasAudio)
                        anchors.verticalCenter: parent.verticalCenter
                        width: 28
                        height: 28
                        radius: 14
                        color: speakerRow.modelData.hearing ? Tokens.primary : Tokens.group
                        border.width: speakerRow.modelData.hearing ? 0 : 1
                        border.color: Tokens.hairline
                        opacity: view.card && view.card.audioAvailable ? 1 : 0.4
                        Accessible.role: Accessible.Button
                        Accessible.name: "Hear " + speakerRow.modelData.label
                        Icon {
                            anchors.centerIn: parent
                            name: speakerRow.modelData.hearing ? "waveform" : "play.fill"
                            size: 10
                            color: speakerRow.modelData.hearing ? Tokens.inkOnPrimary : Tokens.ink
                        }
                        MouseArea {
                            id: hearMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            enabled: !!(view.card && view.card.audioAvailable)
                            onClicked: view.card.hear(speakerRow.modelData.label)
                        }
                        ShellToolTip {
                            shown: hearMouse.containsMouse
                            text: view.card && view.card.audioAvailable ? "Hear " + speakerRow.modelData.label
                                : "The audio isn't on this computer any more"
                        }
                    }
                    Row {
                        visible: speakerRow.modelData.showsGuess
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        leftPadding: 8
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Is this " + speakerRow.modelData.guess + "?"
                            textFormat: Text.PlainText
                            font: Typography.sized(14, Font.Normal)
                            color: Tokens.ink2
                        }
                        Repeater {
                            model: ["Yes", "No"]
                            Rectangle {
                                required property string modelData
                                readonly property bool lit: modelData === "Yes" && speakerRow.modelData.yes
                                anchors.verticalCenter: parent.verticalCenter
                                width: chipLabel.implicitWidth + 22
                                height: chipLabel.implicitHeight + 6
                                radius: 7
                                color: lit ? Tokens.primary : Tokens.group
                                border.width: lit ? 0 : 1
                                border.color: Tokens.hairline
                                Accessible.role: Accessible.Button
                                Accessible.name: modelData
                                Text {
                                    id: chipLabel
                                    anchors.centerIn: parent
                                    text: parent.modelData
                                    textFormat: Text.PlainText
                                    font: Typography.sized(12, Font.Medium)
                                    color: parent.lit ? Tokens.inkOnPrimary : Tokens.ink
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: parent.modelData === "Yes" ? view.card.answerYes(speakerRow.modelData.label)
                                        : view.card.answerNo(speakerRow.modelData.label)
                                }
                            }
                        }
                    }
                    Item {
                        visible: !speakerRow.modelData.showsGuess
                        anchors.verticalCenter: parent.verticalCenter
                        width: 198
                        height: 28
                        Rectangle {
                            x: 8
                            width: 190
                            height: 28
                            radius: 8
                            color: Tokens.group
                            border.width: 1
                            border.color: view.card && view.card.focused === speakerRow.modelData.label ? Tokens.primary : Tokens.hairline
                            TextInput {
                                id: nameField
                                objectName: "nameField"
                                anchors.fill: parent
                                anchors.leftMargin: 10
                                anchors.rightMargin: 10
                                verticalAlignment: TextInput.AlignVCenter
                                font: Typography.sized(14, Font.Normal)
                                color: Tokens.ink
                                clip: true
                                text: speakerRow.modelData.name
                                // Taken on the card's word and told to it on a click, so Return
                                // moves on from the field the user is in.
                                Component.onCompleted: if (speakerRow.wanted) focus = true
                                Connections {
                                    target: speakerRow
                                    function onWantedChanged() { if (speakerRow.wanted) nameField.focus = true }
                                }
                                onActiveFocusChanged: if (activeFocus && view.card) view.card.focusOn(speakerRow.modelData.label)
                                Accessible.role: Accessible.EditableText
                                activeFocusOnTab: true
                                Accessible.name: "Name"
                                onTextEdited: view.card.setName(speakerRow.modelData.label, text)
                                onAccepted: view.card.advance(speakerRow.modelData.label)
                                Text {
                                    anchors.fill: parent
                                    visible: nameField.text === ""
                                    text: "Name"
                                    textFormat: Text.PlainText
                                    font: nameField.font
                                    color: Tokens.ink3
                                    verticalAlignment: Text.AlignVCenter
                                }
                            }
                        }
                    }
                }
            }
        }
        Item {
            width: content.width
            height: 8
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            QuietButton {
                objectName: "namesDismiss"
                text: view.card && view.card.editing ? "Cancel" : "Not now"
                onClicked: view.card.dismiss()
            }
            FilledButton {
                objectName: "namesSave"
                text: "Save"
                onClicked: view.card.finish()
            }
        }
    }
}
