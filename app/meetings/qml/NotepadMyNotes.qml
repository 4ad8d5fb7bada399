import QtQuick
import QtQuick.Controls.Basic as C
import Lumavert.Ui

// The "My notes" tab: the person's own points, a line each, saved a moment after typing stops.
Item {
    id: tab

    // MeetingNotepad.
    property var notepad

    objectName: "notepadMyNotes"

    // Said while the typed notes are only in memory; they are saved once the disk takes them.
    Text {
        id: notSaved
        objectName: "notepadNotesNotSaved"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 22
        anchors.rightMargin: 22
        anchors.bottomMargin: 8
        visible: text !== ""
        text: tab.notepad.notesNotSaved
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Typography.sized(12, Font.Medium)
        color: Tokens.ink2
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    C.ScrollView {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: notSaved.visible ? notSaved.top : parent.bottom
        anchors.leftMargin: 17
        anchors.rightMargin: 17
        anchors.topMargin: 16
        clip: true

        C.TextArea {
            id: editor
            objectName: "notepadNotesEditor"
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font: Typography.sized(15, Font.Normal)
            color: Tokens.ink
            selectByMouse: true
            background: null
            leftPadding: 5
            rightPadding: 5
            horizontalAlignment: tab.notepad.notesRightToLeft ? TextEdit.AlignRight : TextEdit.AlignLeft
            Accessible.name: "My notes"
            // Tab moves on, as from any field: the notes are a line per point, with no use for
            // a tab stop.
            Keys.onTabPressed: editor.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            Keys.onBacktabPressed: editor.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            Component.onCompleted: text = tab.notepad.notes
            onTextChanged: if (text !== tab.notepad.notes) tab.notepad.notes = text

            Connections {
                target: tab.notepad
                // The other editor of the same notes, the tour or another meeting changed them.
                function onNotesChanged() {
                    if (editor.text !== tab.notepad.notes)
                        editor.text = tab.notepad.notes
                }
            }

            Text {
                objectName: "notepadNotesPlaceholder"
                x: editor.leftPadding
                y: editor.topPadding
                width: editor.width - editor.leftPadding - editor.rightPadding
                visible: editor.text.length === 0
                text: "Write your notes here, a line per point. Lumavert builds the summary around them."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Typography.sized(15, Font.Normal)
                color: Tokens.ink3
            }
        }
    }
}
