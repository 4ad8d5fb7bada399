import QtQuick
import QtQuick.Controls.Basic as C
import Lumavert.Ui
import Lumavert.Styles

// The snippets section of the main window: the phrases the user says and the text typed in
// their place, newest first, the editor sheet, and the personal details block while some of
// "my email", "my phone", "my address" and "my signature" are missing.
Item {
    id: page

    // A SnippetsPageModel.
    property var model

    function showSheet() {
        if (!page.model || page.model.sheetKey === "") {
            if (editor.visible)
                editor.close()
            return
        }
        editor.snippetId = page.model.sheetSnippetId
        editor.initialTrigger = page.model.sheetTrigger
        editor.initialExpansion = page.model.sheetExpansion
        if (!editor.visible) {
            editor.open()
            return
        }
        // Another snippet while the sheet is up: the sheet shows it instead.
        editor.trigger = editor.initialTrigger
        editor.expansion = editor.initialExpansion
        editor.error = ""
    }

    Component.onCompleted: if (model) model.pageOpened()

    Connections {
        target: page.model
        function onSheetChanged() { page.showSheet() }
    }
    Shortcut {
        sequence: "Ctrl+N"
        enabled: !editor.visible
        onActivated: page.model.openAdd("")
    }

    Rectangle {
        anchors.fill: parent
        color: Tokens.canvas
    }

    FocusInView { flickable: scroller }

    // One list for the whole page: the heading, intro and details come before the rows, the
    // empty state after them.
    ListView {
        id: scroller
        objectName: "pageList"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        C.ScrollBar.vertical: C.ScrollBar { policy: C.ScrollBar.AsNeeded }
        readonly property real columnWidth: Math.min(720, width - 80)
        readonly property real columnX: Math.max(40, (width - columnWidth) / 2)
        model: page.model ? page.model.rows : null
        // Rows come and go with a fade.
        add: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
        remove: Transition { NumberAnimation { property: "opacity"; to: 0; duration: 150 } }
        displaced: Transition { NumberAnimation { property: "y"; duration: Theme.reduceMotion ? 150 : 250; easing.type: Easing.OutCubic } }

        header: Item {
            width: scroller.width
            height: column.implicitHeight + 40 + 24
            Column {
                id: column
                x: scroller.columnX
                y: 40
                width: scroller.columnWidth
                spacing: 24

                Item {
                    id: header
                    width: parent.width
                    height: Math.max(heading.implicitHeight, 34)

                    PageHeader {
                        id: heading
                        width: header.width - addButton.width - 12
                        title: "Snippets"
                        subtitle: "Say a short phrase, Lumavert types the long version."
                    }
                    PrimaryButton {
                        id: addButton
                        objectName: "addNewButton"
                        anchors.right: parent.right
                        text: "Add new"
                        onClicked: page.model.openAdd("")
                        ShellToolTip {
                            shown: addButton.hovered
                            text: "Add a snippet (Ctrl+N)"
                        }
                    }
                }
                FeatureIntro {
                    objectName: "snippetsIntro"
                    width: parent.width
                    kind: "snippets"
                }
                SnippetDetailsCard {
                    id: details
                    objectName: "detailsCard"
                    readonly property bool shown: page.model ? page.model.detailsShown : false
                    width: parent.width
                    visible: opacity > 0
                    opacity: shown ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
                    details: page.model ? page.model.missingDetails : []
                    values: page.model ? page.model.detailValues : ({})
                    canSave: page.model ? page.model.canSaveDetails : false
                    note: page.model ? page.model.contactNote : ""
                    onEdited: (trigger, text) => page.model.setDetailValue(trigger, text)
                    onSave: page.model.saveDetails()
                    onUseContactCard: page.model.useContactCard()
                    onNotNow: page.model.dismissDetails()
                }
            }
        }

        delegate: Item {
            id: entry
            required property int index
            required property string key
            required property string trigger
            required property string compactExpansion
            required property string accessibleName
            width: scroller.width
            height: 42

            // Each row draws its slice of the card: rounded at the list's two ends only.
            Item {
                x: scroller.columnX
                width: scroller.columnWidth
                height: parent.height
                clip: true
                Rectangle {
                    readonly property bool first: entry.index === 0
                    readonly property bool last: entry.index === scroller.count - 1
                    y: first ? 0 : -12
                    width: parent.width
                    height: parent.height + (first ? 0 : 12) + (last ? 0 : 12)
                    radius: 12
                    color: Tokens.surface
                    border.width: 0.5
                    border.color: Tokens.hairline
                }
            }
            Rectangle {
                objectName: "rowDivider"
                visible: entry.index > 0
                x: scroller.columnX + 16
                width: scroller.columnWidth - 16
                height: 0.5
                color: Tokens.hairline
            }
            SnippetRow {
                objectName: "snippetRow"
                x: scroller.columnX
                width: scroller.columnWidth
                height: 42
                trigger: entry.trigger
                compactExpansion: entry.compactExpansion
                accessibleName: entry.accessibleName
                onEdit: page.model.openEdit(entry.key)
                onRemove: page.model.remove(entry.key)
            }
        }

        footer: Item {
            width: scroller.width
            height: emptyState.visible ? emptyState.height + 40 : 40
            SnippetsEmptyCard {
                id: emptyState
                objectName: "emptyState"
                x: scroller.columnX
                width: scroller.columnWidth
                visible: page.model ? page.model.emptyStateShown : false
                phrases: page.model ? page.model.starterPhrases : []
                onAdd: (phrase) => page.model.openAdd(phrase)
            }
        }
    }

    DictionaryToast {
        id: removedToast
        objectName: "removedToast"
        readonly property bool shown: !!page.model && page.model.removedNotice !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        visible: opacity > 0
        opacity: shown ? 1 : 0
        hasUndo: true
        onUndo: page.model.undoRemove()
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InQuad } }
        Connections {
            target: page.model
            // Set only when there is one, so the words stay while the toast fades out.
            function onRemovedChanged() {
                if (page.model.removedNotice !== "")
                    removedToast.message = page.model.removedNotice
            }
        }
    }

    SnippetEditor {
        id: editor
        objectName: "snippetEditor"
        existing: page.model ? page.model.existing : []
        store: function(trigger, expansion) { return page.model.saveFromEditor(trigger, expansion) }
        onRemoveRequested: page.model.removeEdited()
        onClosed: if (page.model) page.model.sheetClosed()
    }
}
