import QtQuick
import QtQuick.Controls.Basic as C
import Lumavert.App
import Lumavert.Ui

// The notepad's Summary tab: while recording, the promise of a summary; while the notes are
// written, their steps; a failure with "Try again"; or the finished notes with their reading
// time, copy button, summary and sections.
Item {
    id: tab

    // NotepadSummaryModel.
    property var model
    readonly property string shown: model ? model.state : "nothing"

    objectName: "notepadSummaryTab"

    Column {
        objectName: "summaryPlaceholder"
        visible: tab.shown === "placeholder"
        width: parent.width
        y: 60
        spacing: 10
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "sparkles"
            size: 26
            color: Tokens.aiColors.length > 0 ? Tokens.aiColors[0] : Tokens.primary
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "The summary is written when you stop."
            textFormat: Text.PlainText
            font: Typography.sized(15, Font.DemiBold)
            color: Tokens.ink
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Your lines in My notes become its outline."
            textFormat: Text.PlainText
            font: Typography.sized(13, Font.Normal)
            color: Tokens.ink2
        }
    }

    // Made anew each time the steps show, so that they start at their first sentence.
    Loader {
        x: 18
        y: 18
        width: parent.width - 36
        active: tab.shown === "steps"
        sourceComponent: SummarySteps {
            width: parent ? parent.width : 0
            sentence: tab.model ? tab.model.stepText : ""
            stageText: tab.model ? tab.model.stageText : ""
            tick: tab.model ? tab.model.tick : 0
        }
    }

    Column {
        objectName: "summaryFailed"
        visible: tab.shown === "failed"
        x: 18
        y: 18
        width: parent.width - 36
        spacing: 10
        Text {
            objectName: "failureText"
            width: parent.width
            text: tab.model ? tab.model.failure : ""
            // Read out beside its button, so a screen reader says why it failed.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink
        }
        FilledButton {
            objectName: "tryAgain"
            text: "Try again"
            onClicked: tab.model.tryAgain()
        }
    }

    Flickable {
        id: finished
        objectName: "finishedSummary"
        visible: tab.shown === "finished"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: notes.implicitHeight + 36
        boundsBehavior: Flickable.StopAtBounds
        C.ScrollBar.vertical: C.ScrollBar { policy: C.ScrollBar.AsNeeded }

        // Where the meetings tour points at the finished notes; it takes no clicks.
        TourAnchorReporter {
            objectName: "summaryAnchor"
            x: notes.x
            y: notes.y
            width: notes.width
            height: notes.height
            anchor: "notepadSummary"
        }
        Column {
            id: notes
            x: 18
            y: 18
            width: finished.width - 36
            spacing: 16

            Rectangle {
                objectName: "summaryHeader"
                width: parent.width
                height: 40
                radius: 10
                color: Tokens.surface
                Row {
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "lightbulb"
                        size: 12
                        color: Tokens.ink2
                    }
                    Text {
                        objectName: "readingTime"
                        anchors.verticalCenter: parent.verticalCenter
                        text: tab.model ? tab.model.readingText : ""
                        textFormat: Text.PlainText
                        font.family: Typography.sized(12, Font.DemiBold).family
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        font.capitalization: Font.AllUppercase
                        color: Tokens.ink2
                    }
                }
                Item {
                    objectName: "copyNotes"
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    Accessible.role: Accessible.Button
                    Accessible.name: "Copy the notes"
                    Icon {
                        anchors.centerIn: parent
                        name: "doc.on.doc"
                        size: 14
                        color: Tokens.ink2
                    }
                    MouseArea {
                        id: copyArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: tab.model.copyNotes()
                    }
                    NotepadHelp {
                        model: tab.model
                        shown: copyArea.containsMouse
                        text: "Copy the notes"
                    }
                }
            }
            // The note on the minutes the call's captions saved: shown by the meetings page only.
            Item {
                objectName: "captionsSavingNote"
                width: parent.width
                height: 0
            }
            TextEdit {
                objectName: "summaryText"
                visible: text !== ""
                width: parent.width
                readOnly: true
                selectByMouse: true
                text: tab.model ? tab.model.summary : ""
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                horizontalAlignment: tab.model && tab.model.summaryRightToLeft ? TextEdit.AlignRight : TextEdit.AlignLeft
                font: Typography.sized(15, Font.Normal)
                color: Tokens.ink
            }
            Repeater {
                model: tab.model ? tab.model.sections : []
                Column {
                    id: section
                    required property var modelData
                    objectName: "notesSection"
                    width: notes.width
                    spacing: 8
                    Text {
                        text: section.modelData.title
                        textFormat: Text.PlainText
                        font: Typography.sized(15, Font.DemiBold)
                        color: Tokens.ink
                    }
                    Repeater {
                        model: section.modelData.items
                        Row {
                            id: item
                            required property var modelData
                            objectName: "notesRow"
                            width: section.width
                            spacing: 8
                            LayoutMirroring.enabled: modelData.rightToLeft
                            LayoutMirroring.childrenInherit: true
                            Item {
                                width: 12
                                height: itemText.font.pixelSize * 1.3
                                Icon {
                                    anchors.centerIn: parent
                                    visible: section.modelData.symbol
                                    name: section.modelData.symbol ? section.modelData.mark : ""
                                    size: 10
                                    color: Tokens.primary
                                }
                                Text {
                                    anchors.centerIn: parent
                                    visible: !section.modelData.symbol
                                    text: section.modelData.mark
                                    textFormat: Text.PlainText
                                    font: Typography.sized(14.5, Font.Normal)
                                    color: Tokens.primary
                                }
                            }
                            TextEdit {
                                id: itemText
                                width: section.width - 20
                                readOnly: true
                                selectByMouse: true
                                text: item.modelData.text
                                textFormat: TextEdit.PlainText
                                wrapMode: TextEdit.Wrap
                                // Mirrored with its row.
                                horizontalAlignment: TextEdit.AlignLeft
                                font: Typography.sized(14.5, Font.Normal)
                                color: Tokens.ink
                            }
                        }
                    }
                }
            }
        }
    }
}
