import QtQuick
import QtQuick.Layouts
import Lumavert.Ui

// The notepad beside a call: its window buttons and header actions, the note's title and
// chips, the one-time tip, the three tabs and the chosen one's content, and the footer with
// the notes-on line, the stop and the ask row.
ThemedRoot {
    id: root

    // MeetingNotepad.
    property var notepad
    // MeetingNotesPanel: the window's own close, minimise and move.
    property var panel
    // The tabs' own models (NotepadTranscriptModel, NotepadSummaryModel); without one the tab
    // holds a plain note.
    property var transcriptModel: null
    property var summaryModel: null
    // The footer's ask row and answer card (MeetingAskSection); without it a plain note.
    property var askSection: null

    objectName: "notepadView"
    content: Rectangle {
        id: view
        color: Tokens.canvas
        focus: true
        Keys.onEscapePressed: root.notepad.resign()

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            // The header: the window's own buttons leading, the notepad's actions trailing,
            // and a drag anywhere else moves the window.
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 38
                MouseArea {
                    anchors.fill: parent
                    onPressed: view.Window.window.startSystemMove()
                }
                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    NotepadIconButton {
                        notepad: root.notepad
                        objectName: "notepadClose"
                        symbol: "xmark"
                        // Once the meeting has ended nothing keeps recording.
                        text: root.notepad.recording ? "Hide the notepad. Notes keep recording."
                                                     : "Hide the notepad"
                        onClicked: if (root.panel) root.panel.hide()
                    }
                    NotepadIconButton {
                        notepad: root.notepad
                        objectName: "notepadMinimize"
                        symbol: "minus"
                        text: "Minimise"
                        onClicked: if (root.panel) root.panel.minimize()
                    }
                }
                Row {
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    NotepadIconButton {
                        notepad: root.notepad
                        objectName: "notepadSplit"
                        visible: root.notepad.recording
                        symbol: "rectangle.split.2x1"
                        text: "Split screen with the meeting"
                        onClicked: root.notepad.split()
                    }
                    NotepadIconButton {
                        notepad: root.notepad
                        objectName: "notepadOpen"
                        visible: root.notepad.hasMeeting
                        symbol: "arrow.up.forward.app"
                        text: "Open in Meetings"
                        onClicked: root.notepad.openInMeetings()
                    }
                }
            }

            // The title block.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 22
                Layout.rightMargin: 22
                Layout.bottomMargin: 14
                spacing: 10
                Text {
                    objectName: "notepadTitle"
                    Layout.fillWidth: true
                    text: root.notepad.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    horizontalAlignment: root.notepad.titleRightToLeft ? Text.AlignRight : Text.AlignLeft
                    font.family: "Noto Serif"
                    font.pixelSize: 30
                    color: root.notepad.titleIsPlaceholder ? Tokens.ink3 : Tokens.ink
                }
                Row {
                    spacing: 6
                    NotepadChip {
                        objectName: "notepadDateChip"
                        text: root.notepad.dateChip
                    }
                    NotepadChip {
                        objectName: "notepadAppChip"
                        visible: root.notepad.appChip !== ""
                        symbol: "video"
                        text: root.notepad.appChip
                    }
                }
                Text {
                    objectName: "notepadSplitNote"
                    Layout.fillWidth: true
                    visible: root.notepad.splitNote !== ""
                    text: root.notepad.splitNote
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.ink2
                }
            }

            // The one-time tip.
            Rectangle {
                objectName: "notepadTip"
                visible: root.notepad.tipShown
                Layout.fillWidth: true
                Layout.leftMargin: 18
                Layout.rightMargin: 18
                Layout.bottomMargin: 10
                Layout.preferredHeight: tipRow.implicitHeight + 24
                radius: 12
                color: Tokens.surface
                RowLayout {
                    id: tipRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 10
                    Icon {
                        Layout.alignment: Qt.AlignTop
                        name: "lightbulb"
                        size: 14
                        color: Tokens.primary
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 3
                        Text {
                            Layout.fillWidth: true
                            text: "The notepad opens when notes start"
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Typography.sized(13, Font.DemiBold)
                            color: Tokens.ink
                        }
                        Text {
                            Layout.fillWidth: true
                            text: "It can show in screen shares. Turn it off in Meeting settings."
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Typography.sized(12.5, Font.Normal)
                            color: Tokens.ink2
                        }
                        Text {
                            objectName: "notepadTipSettings"
                            Layout.topMargin: 2
                            text: "Meeting settings"
                            textFormat: Text.PlainText
                            font: Typography.sized(12.5, Font.DemiBold)
                            color: Tokens.primary
                            Accessible.role: Accessible.Button
                            Accessible.name: text
                            Accessible.onPressAction: root.notepad.openMeetingSettings()
                            activeFocusOnTab: true
                            Keys.onSpacePressed: root.notepad.openMeetingSettings()
                            Keys.onReturnPressed: root.notepad.openMeetingSettings()
                            FocusMark {}
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.notepad.openMeetingSettings()
                            }
                        }
                    }
                    Item {
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: 18
                        Layout.leftMargin: 4
                        Accessible.role: Accessible.Button
                        Accessible.name: "Dismiss"
                        Accessible.onPressAction: root.notepad.dismissTip()
                        activeFocusOnTab: true
                        Keys.onSpacePressed: root.notepad.dismissTip()
                        Keys.onReturnPressed: root.notepad.dismissTip()
                        FocusMark {}
                        Icon {
                            anchors.centerIn: parent
                            name: "xmark"
                            size: 10
                            color: Tokens.ink3
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.notepad.dismissTip()
                        }
                    }
                }
            }

            // The tab bar.
            Row {
                objectName: "notepadTabs"
                Layout.leftMargin: 22
                Layout.rightMargin: 22
                spacing: 22
                Repeater {
                    model: root.notepad.tabs
                    NotepadTabButton {
                        required property string modelData
                        objectName: "notepadTab-" + modelData
                        title: modelData
                        symbol: modelData === "Transcript" ? "waveform"
                              : modelData === "Summary" ? "sparkle" : ""
                        live: modelData === "Transcript" && root.notepad.recording
                        selected: root.notepad.tab === modelData
                        onClicked: root.notepad.tab = modelData
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: Tokens.hairline
                opacity: 0.6
            }

            // The chosen tab's content.
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                NotepadMyNotes {
                    anchors.fill: parent
                    visible: root.notepad.tab === "My notes"
                    notepad: root.notepad
                }
                Loader {
                    objectName: "notepadTranscript"
                    anchors.fill: parent
                    anchors.leftMargin: 18
                    anchors.rightMargin: 18
                    anchors.topMargin: 14
                    visible: root.notepad.tab === "Transcript"
                    sourceComponent: root.transcriptModel ? transcriptTab : transcriptStandIn
                }
                Loader {
                    objectName: "notepadSummary"
                    anchors.fill: parent
                    visible: root.notepad.tab === "Summary"
                    sourceComponent: root.summaryModel ? summaryTab : summaryStandIn
                }
                Component {
                    id: transcriptTab
                    NotepadTranscriptTab { model: root.transcriptModel }
                }
                Component {
                    id: transcriptStandIn
                    NotepadSectionStandIn { text: "The transcript shows here." }
                }
                Component {
                    id: summaryTab
                    NotepadSummaryTab { model: root.summaryModel }
                }
                Component {
                    id: summaryStandIn
                    NotepadSectionStandIn { text: "The summary shows here." }
                }
            }

            // The footer.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 8
                Layout.bottomMargin: 16
                spacing: 10
                Loader {
                    Layout.fillWidth: true
                    active: root.askSection !== null
                    visible: active && item && item.shown
                    sourceComponent: NotepadAnswerCard { section: root.askSection }
                }
                Text {
                    objectName: "notepadNotesOn"
                    Layout.alignment: Qt.AlignHCenter
                    visible: root.notepad.recording
                    text: "Let people know you're taking notes."
                    textFormat: Text.PlainText
                    font: Typography.sized(11.5, Font.Normal)
                    color: Tokens.ink3
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    NotepadStopButton {
                        visible: root.notepad.recording
                        notepad: root.notepad
                    }
                    Loader {
                        objectName: "notepadAsk"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 42
                        sourceComponent: root.askSection ? askRow : askStandIn
                    }
                    Component {
                        id: askRow
                        NotepadAskRow { section: root.askSection }
                    }
                    Component {
                        id: askStandIn
                        Rectangle {
                            objectName: "notepadAskRow"
                            radius: 21
                            color: Tokens.surface
                            border.width: 1
                            border.color: Tokens.hairline
                            NotepadSectionStandIn {
                                anchors.fill: parent
                                anchors.topMargin: -1
                                text: "Ask about this meeting"
                            }
                        }
                    }
                }
            }
        }
    }
}
