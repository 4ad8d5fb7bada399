import QtQuick
import QtQuick.Templates as T
import Lumavert.Ui

// What the pill shows while the user talks: the words, or only a waveform.
Column {
    id: row

    property QtObject pane
    readonly property bool showsTranscript: pane.values.pillShowsTranscript
    readonly property bool streaming: pane.values.liveTranscription

    width: parent ? parent.width : implicitWidth
    topPadding: 12
    bottomPadding: 12
    spacing: 12

    component Choice: T.AbstractButton {
        id: card
        Keys.onReturnPressed: card.clicked()
        Keys.onEnterPressed: card.clicked()
        FocusMark {}

        property string title
        property bool selected
        property var bars: []
        property string words

        implicitHeight: label.implicitHeight + 16
        Accessible.role: Accessible.RadioButton
        Accessible.name: qsTr("The Lumavert bar shows %1").arg(title.toLowerCase())
        Accessible.checked: selected

        background: Rectangle {
            radius: 12
            color: card.selected ? Qt.rgba(Tokens.primary.r, Tokens.primary.g, Tokens.primary.b, 0.08)
                                 : "transparent"
            border.width: card.selected ? 1.5 : 0.5
            border.color: card.selected ? Tokens.primary : Tokens.hairline
        }
        contentItem: Item {}

        Column {
            id: label
            x: 8
            y: 8
            width: card.width - 16
            spacing: 8

            Rectangle {
                width: parent.width
                height: 56
                radius: 12
                color: Qt.rgba(42 / 255, 52 / 255, 55 / 255, 1)

                Rectangle {
                    anchors.centerIn: parent
                    width: pillContent.implicitWidth + 24
                    height: 24
                    radius: 12
                    color: Qt.rgba(28 / 255, 28 / 255, 30 / 255, 1)
                    border.width: 0.5
                    border.color: Qt.rgba(1, 1, 1, 0.12)

                    Row {
                        id: pillContent
                        anchors.centerIn: parent
                        spacing: 6

                        MiniBars {
                            anchors.verticalCenter: parent.verticalCenter
                            heights: card.bars
                        }
                        Text {
                            visible: card.words !== ""
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.words
                            textFormat: Text.PlainText
                            font: Typography.sized(10, Font.Normal)
                            color: Qt.rgba(1, 1, 1, 0.9)
                        }
                    }
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 5

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: card.selected ? "checkmark.circle.fill" : "circle"
                    size: 14
                    color: card.selected ? Tokens.primary : Tokens.ink3
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.title
                    textFormat: Text.PlainText
                    font: Typography.sized(14, Font.DemiBold)
                    color: card.selected ? Tokens.primary : Tokens.ink
                }
            }
        }
    }

    Column {
        x: 16
        width: row.width - 32
        spacing: 2

        Text {
            text: qsTr("While you talk, show")
            textFormat: Text.PlainText
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink
        }
        Text {
            objectName: "pillStyleSubtitle"
            width: parent.width
            wrapMode: Text.Wrap
            text: row.pane.texts.pillStyleSubtitle
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Normal)
            color: Tokens.ink2
        }
    }
    Row {
        objectName: "pillStyleCards"
        x: 16
        width: row.width - 32
        spacing: 12
        opacity: row.streaming ? 1 : 0.55

        Choice {
            objectName: "choice-words"
            width: (parent.width - 12) / 2
            title: qsTr("Words")
            selected: row.showsTranscript
            bars: row.pane.texts.wordsBars
            words: qsTr("so let's meet at two…")
            onClicked: row.pane.set("pillShowsTranscript", true)
        }
        Choice {
            objectName: "choice-waveform"
            width: (parent.width - 12) / 2
            title: qsTr("Waveform")
            selected: !row.showsTranscript
            bars: row.pane.texts.waveformBars
            onClicked: row.pane.set("pillShowsTranscript", false)
        }
    }
}
