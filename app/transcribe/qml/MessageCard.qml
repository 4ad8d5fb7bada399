import QtQuick
import QtQuick.Controls.Basic as C
import Lumavert.Ui

// One voice message of the panel: its play control, name, length and language, then what its
// processing has reached, and under a transcript its translation or a button asking for one.
// Everything it shows comes worked out in `card`; its controls go to `panel`.
Item {
    id: messageCard

    property QtObject panel
    property var card: ({})
    readonly property string body: card.body || ""
    readonly property var paragraphs: card.paragraphs || []

    objectName: "messageCard"
    implicitHeight: column.implicitHeight + 24

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Tokens.alpha(Tokens.group, 0.6)
    }

    Column {
        id: column
        x: 12
        y: 12
        width: messageCard.width - 24
        spacing: 8

        Row {
            id: header
            width: parent.width
            spacing: 8

            PlainButton {
                objectName: "playButton"
                anchors.verticalCenter: parent.verticalCenter
                symbol: messageCard.card.playing ? "pause.circle.fill" : "play.circle.fill"
                symbolSize: 22
                symbolColor: Tokens.primary
                tip: messageCard.card.playing ? "Pause" : "Play"
                onClicked: messageCard.panel.play(messageCard.card.id)
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: header.width - 30 - header.spacing
                Text {
                    objectName: "cardTitle"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    width: parent.width
                    text: messageCard.card.title || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font: Typography.sized(12, Font.DemiBold)
                    color: Tokens.floatingInk(0.76)
                }
                Text {
                    objectName: "cardDetails"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    width: parent.width
                    text: messageCard.card.details || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.floatingInk(0.58)
                }
            }
        }

        // What a card shows only in some states is made when first shown: every card of a
        // batch is made at its first opening, most with a transcript alone.
        Loader {
            active: messageCard.body === "progress"
            visible: active
            sourceComponent: Row {
                objectName: "progressRow"
                spacing: 8
                BusySpinner {
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 16
                    implicitHeight: 16
                    running: parent.visible
                }
                Text {
                    objectName: "progressText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: messageCard.card.progressText || ""
                    textFormat: Text.PlainText
                    font: Typography.sized(14, Font.Normal)
                    color: Tokens.floatingInk(0.76)
                }
            }
        }

        Loader {
            active: messageCard.body === "noSpeech"
            visible: active
            width: parent.width
            sourceComponent: Text {
                objectName: "noSpeech"
                width: parent.width
                text: "No speech was heard in this file."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Typography.sized(14, Font.Normal)
                color: Tokens.floatingInk(0.76)
            }
        }

        Loader {
            active: messageCard.body === "failed"
            visible: active
            width: parent.width
            sourceComponent: ErrorLine {
                objectName: "transcriptionError"
                width: parent.width
                message: messageCard.card.failure || ""
                onRetry: messageCard.panel.retryTranscription(messageCard.card.id)
            }
        }

        Column {
            objectName: "transcriptBlock"
            visible: messageCard.body === "transcript"
            width: parent.width
            spacing: 4
            // By count, not by the list: a card rewritten (a new batch's note in its place, a
            // note playing) keeps its paragraphs and only their texts change.
            Repeater {
                model: messageCard.body === "transcript" ? messageCard.paragraphs.length : 0
                delegate: Paragraph {
                    required property int index
                    width: parent.width
                    text: messageCard.paragraphs[index] ?? ""
                    emphasis: messageCard.card.transcriptEmphasis
                }
            }
        }

        Loader {
            active: messageCard.card.translationShown === true
            visible: active
            width: parent.width
            sourceComponent: Column {
                objectName: "translationBlock"
                width: parent.width
                spacing: 4
                Item {
                    width: parent.width
                    height: 5
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 1
                        color: Tokens.hairline
                    }
                }
                readonly property string work: messageCard.card.translationState || "idle"
                Text {
                    objectName: "translationLabel"
                    visible: parent.work === "done"
                    text: messageCard.card.translationLabel || ""
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.DemiBold)
                    color: Tokens.floatingInk(0.58)
                }
                Paragraph {
                    objectName: "translationText"
                    visible: parent.work === "done"
                    width: parent.width
                    text: visible ? messageCard.card.translationText : ""
                    emphasis: true
                }
                ErrorLine {
                    objectName: "translationError"
                    visible: parent.work === "failed"
                    width: parent.width
                    message: visible ? messageCard.card.translationText : ""
                    onRetry: messageCard.panel.translate(messageCard.card.id, "")
                }
                Row {
                    objectName: "translationProgress"
                    visible: parent.work === "working"
                    spacing: 8
                    BusySpinner {
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: 14
                        implicitHeight: 14
                        running: parent.visible
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: messageCard.card.translationProgress || ""
                        textFormat: Text.PlainText
                        font: Typography.sized(12, Font.Normal)
                        color: Tokens.floatingInk(0.76)
                    }
                }
            }
        }

        Loader {
            active: messageCard.card.translateButton === true
            visible: active
            sourceComponent: PlainButton {
                objectName: "translateButton"
                symbol: "character.bubble"
                symbolColor: Tokens.primary
                title: messageCard.card.translateButtonTitle || ""
                onClicked: messageCard.panel.translate(messageCard.card.id, "")
            }
        }
    }
}
