import QtQuick
import QtQuick.Templates as T
import Lumavert.Ui

// The open draft's plain-text editor. Each draft shown keeps its own text field, so its undo
// history survives a switch to another draft and back; setting a field's text empties that
// history, so a field is rewritten only when the model changed the draft itself. Built on the
// bare templates, which the other panels have loaded already: a styled control would load its
// style's module on the quick draft's first show.
Item {
    id: editor

    // DraftsModel and DraftEditorRegistry.
    property var model
    property var editors
    // No typing while set (a polish runs).
    property bool locked: false
    // The drafts shown so far in this editor, in the order they were opened: appended to, never
    // reset, so the fields already made keep their undo.
    ListModel { id: shown }
    readonly property Item openField: fieldFor(model ? model.currentId : "")

    function fieldFor(id) {
        for (let i = 0; i < panes.count; ++i) {
            const pane = panes.itemAt(i)
            if (pane && pane.draftId === id)
                return pane.field
        }
        return null
    }
    function noteOpen() {
        if (!model)
            return
        const id = model.currentId
        for (let i = 0; i < shown.count; ++i) {
            if (shown.get(i).draftId === id)
                return
        }
        shown.append({ draftId: id })
    }
    // Not in a hidden window (the quick draft made ahead of its first show): a focused field
    // there would blink its cursor unseen; the show asks for the focus again.
    function focusOpen() {
        const field = openField
        if (field && (!editor.Window.window || editor.Window.window.visible))
            field.forceActiveFocus()
    }

    Component.onCompleted: {
        noteOpen()
        Qt.callLater(focusOpen)
    }
    Connections {
        target: editor.model
        function onCurrentChanged() { editor.noteOpen() }
        function onFocusRequestChanged() { Qt.callLater(editor.focusOpen) }
    }

    Repeater {
        id: panes
        model: shown

        T.ScrollView {
            id: pane

            required property string draftId
            readonly property bool isOpen: editor.model && draftId === editor.model.currentId
            readonly property alias field: area

            anchors.fill: parent
            implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                contentWidth + leftPadding + rightPadding)
            implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                contentHeight + topPadding + bottomPadding)
            visible: isOpen
            clip: true
            T.ScrollBar.vertical: EditorScrollBar {
                parent: pane
                x: pane.mirrored ? 0 : pane.width - width
                y: pane.topPadding
                height: pane.availableHeight
            }

            function sync(atEnd) {
                if (!isOpen || area.editing)
                    return
                if (area.text !== editor.model.currentText) {
                    area.applying = true
                    area.text = editor.model.currentText
                    area.applying = false
                }
                if (atEnd)
                    area.cursorPosition = area.length
            }
            onIsOpenChanged: sync(true)
            Component.onCompleted: sync(true)
            Connections {
                target: editor.model
                function onCurrentChanged() { pane.sync(false) }
            }

            T.TextArea {
                id: area
                objectName: pane.isOpen ? "draftEditor" : "hiddenDraftEditor"

                // While the field hands the user's own change to the model, or takes the model's.
                property bool editing: false
                property bool applying: false

                implicitWidth: Math.max(contentWidth + leftPadding + rightPadding,
                    implicitBackgroundWidth + leftInset + rightInset)
                implicitHeight: Math.max(contentHeight + topPadding + bottomPadding,
                    implicitBackgroundHeight + topInset + bottomInset)
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                readOnly: editor.locked
                persistentSelection: true
                selectByMouse: true
                leftPadding: 24
                rightPadding: 24
                topPadding: 12
                bottomPadding: 12
                font: Typography.sized(15, Font.Normal)
                color: Tokens.ink
                selectionColor: Tokens.selection
                selectedTextColor: Tokens.ink
                background: null
                Accessible.name: "Draft"
                // Tab leaves the draft for the panel's buttons, as in any form: a keyboard
                // user has no other way out of the text.
                Keys.onTabPressed: area.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: area.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)

                Component.onCompleted: editor.editors && editor.editors.registerEditor(area)
                onActiveFocusChanged: {
                    if (activeFocus && editor.editors)
                        editor.editors.registerEditor(area)
                }
                onTextChanged: {
                    if (applying || !pane.isOpen || !editor.model)
                        return
                    editing = true
                    editor.model.setText(text, pane.draftId)
                    editing = false
                }
            }
        }
    }

    // A thin bar that shows while the text scrolls, then fades.
    component EditorScrollBar: T.ScrollBar {
        id: bar
        implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
            implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
            implicitContentHeight + topPadding + bottomPadding)
        padding: 2
        minimumSize: orientation === Qt.Horizontal ? height / width : width / height
        contentItem: Rectangle {
            implicitWidth: bar.interactive ? 6 : 2
            implicitHeight: bar.interactive ? 6 : 2
            radius: width / 2
            color: bar.pressed ? bar.palette.dark : bar.palette.mid
            opacity: 0.0
            states: State {
                name: "active"
                when: bar.policy === T.ScrollBar.AlwaysOn || (bar.active && bar.size < 1.0)
                PropertyChanges { bar.contentItem.opacity: 0.75 }
            }
            transitions: Transition {
                from: "active"
                SequentialAnimation {
                    PauseAnimation { duration: 450 }
                    NumberAnimation { target: bar.contentItem; duration: 200; property: "opacity"; to: 0.0 }
                }
            }
        }
    }
}
