import QtQuick
import Lumavert.Ui

// Adds words to the personal dictionary, several at a time, or edits one. The check is the
// page's: `check` answers the message to show, or an empty text when the entry was taken.
EntrySheet {
    id: sheet

    // Empty: add; else the edited row's id.
    property string rowId
    property string initialText
    // The edited row's detail line and whether it was learned.
    property string detail
    property bool learned: false
    // function(rowId, text) → message or "".
    property var check
    signal removeRequested(string rowId)

    readonly property bool editing: rowId !== ""
    property alias text: wordField.text

    width: 420
    title: editing ? "Edit word" : "Add to dictionary"
    saveTitle: editing ? "Save" : "Add word"
    deletable: editing
    error: ""

    function submit() {
        const message = sheet.check ? sheet.check(sheet.rowId, wordField.text) : ""
        if (message && message !== "")
            sheet.error = message
        else
            sheet.close()
    }
    onSave: submit()
    onDeleteRequested: removeRequested(rowId)
    onAboutToShow: {
        wordField.text = initialText
        error = ""
        Qt.callLater(wordField.takeFocus)
    }

    SheetField {
        id: wordField
        objectName: "wordField"
        width: parent ? parent.width : 0
        placeholder: "e.g. Kubernetes"
        onSubmitted: sheet.submit()
    }
    Row {
        objectName: "wordDetail"
        visible: sheet.editing && sheet.detail !== ""
        width: parent ? parent.width : 0
        spacing: 6
        Icon {
            y: 1
            size: 12
            name: sheet.learned ? "sparkles" : "arrow.triangle.2.circlepath"
            color: Tokens.ink2
        }
        Text {
            width: parent.width - 18
            text: sheet.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Typography.sized(12, Font.Normal)
            color: Tokens.ink2
        }
    }
    Text {
        objectName: "wordHint"
        visible: !sheet.editing
        width: parent ? parent.width : 0
        text: "Names, brands and jargon. Separate several with commas."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Typography.sized(12, Font.Normal)
        color: Tokens.ink2
    }
}
