import QtQuick
import Lumavert.Ui

// Adds or edits a snippet: the phrase the user says and the text typed in its place. It checks
// the entry itself; `store` keeps it and answers whether it did.
EntrySheet {
    id: sheet

    // Empty: adding.
    property string snippetId
    property string initialTrigger
    property string initialExpansion
    // Every stored snippet as { id, trigger }, for the duplicate check.
    property var existing: []
    // function(trigger, expansion) → bool.
    property var store
    signal removeRequested(string snippetId)

    readonly property bool editing: snippetId !== ""
    property alias trigger: phraseField.text
    property alias expansion: body.text

    width: 520
    title: editing ? "Edit snippet" : "Add snippet"
    saveTitle: editing ? "Save" : "Add snippet"
    deletable: editing

    function submit() {
        const message = SnippetChecks.problem(phraseField.text, body.text, sheet.existing,
            sheet.snippetId)
        if (message !== "") {
            sheet.error = message
            return
        }
        if (sheet.store && sheet.store(phraseField.text, body.text))
            sheet.close()
    }
    // A shown problem goes as soon as the entry no longer has it.
    function recheck() {
        if (sheet.error !== "")
            sheet.error = SnippetChecks.problem(phraseField.text, body.text, sheet.existing,
                sheet.snippetId)
    }
    onSave: submit()
    onDeleteRequested: removeRequested(snippetId)
    onAboutToShow: {
        phraseField.text = initialTrigger
        body.text = initialExpansion
        error = ""
        // A new snippet with its phrase given starts in the text; editing moves no focus.
        if (!editing)
            Qt.callLater(initialTrigger === "" ? phraseField.takeFocus : body.forceActiveFocus)
    }

    SheetField {
        id: phraseField
        objectName: "phraseField"
        width: parent ? parent.width : 0
        label: "When I say"
        placeholder: "e.g. my email"
        onSubmitted: sheet.submit()
        onTextChanged: sheet.recheck()
    }
    Column {
        width: parent ? parent.width : 0
        spacing: 4
        Text {
            text: "Lumavert types"
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.DemiBold)
            color: Tokens.ink2
        }
        Item {
            width: parent.width
            height: Math.max(140, body.implicitHeight)
            SheetFieldBackground {
                anchors.fill: parent
                focused: body.activeFocus
            }
            TextEdit {
                id: body
                objectName: "expansionField"
                // The whole box takes the click, not only the lines written so far.
                width: parent.width
                height: Math.max(implicitHeight, parent.height)
                padding: 8
                onTextChanged: sheet.recheck()
                font: Typography.sized(14, Font.Normal)
                color: Tokens.ink
                selectionColor: Tokens.selection
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                Accessible.role: Accessible.EditableText
                Accessible.name: "Lumavert types"
                // Return is a line break here, not the sheet's save.
                Keys.onReturnPressed: (event) => { body.insert(body.cursorPosition, "\n"); event.accepted = true }
                Keys.onEnterPressed: (event) => { body.insert(body.cursorPosition, "\n"); event.accepted = true }
            }
            Text {
                objectName: "expansionExample"
                visible: body.text === ""
                x: 13
                y: 8
                width: parent.width - 26
                text: SnippetChecks.example(phraseField.text)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: body.font
                color: Tokens.ink3
                Accessible.ignored: true
            }
        }
    }
}
