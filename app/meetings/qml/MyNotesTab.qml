import QtQuick
import Lumavert.Ui

// The user's own notes of the meeting, saved a moment after typing stops.
Column {
    id: tab

    // MeetingDetailModel.
    property var detail

    objectName: "myNotesTab"
    spacing: 8

    Rectangle {
        width: parent.width
        height: Math.max(220, editor.implicitHeight + 16)
        radius: 10
        color: Tokens.surface
        TextEdit {
            id: editor
            objectName: "myNotesEditor"
            x: 8
            y: 8
            width: parent.width - 16
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink
            selectByMouse: true
            Accessible.role: Accessible.EditableText
            Accessible.name: "My notes"
            Component.onCompleted: text = tab.detail ? tab.detail.myNotes : ""
            onTextChanged: if (tab.detail && text !== tab.detail.myNotes) tab.detail.myNotes = text
        }
    }
    Text {
        width: parent.width
        text: "Your own notes. Ones written during the call keep their time and were used as the outline of the summary."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Typography.sized(12, Font.Normal)
        color: Tokens.ink3
    }
}
