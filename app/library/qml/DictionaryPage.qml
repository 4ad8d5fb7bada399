import QtQuick
import QtQuick.Controls.Basic as C
import Lumavert.Ui
import Lumavert.Styles

// The dictionary section of the main window: the words Lumavert must spell right, their search,
// the word sheet, removal with an undo toast, CSV import and export, and, while the dictionary
// is empty, words found on this computer.
Item {
    id: page

    // A DictionaryPageModel.
    property var model
    property bool searching: false
    property Item searchInput: null

    function openAdd() {
        wordSheet.rowId = ""
        wordSheet.initialText = ""
        wordSheet.detail = ""
        wordSheet.learned = false
        wordSheet.open()
    }
    function openEdit(rowId) {
        wordSheet.rowId = rowId
        wordSheet.initialText = page.model.termOf(rowId)
        wordSheet.detail = page.model.detailOf(rowId)
        wordSheet.learned = page.model.learnedOf(rowId)
        wordSheet.open()
    }
    function openSearch() {
        searching = true
        // The field must exist before it can take the focus.
        Qt.callLater(function() { if (page.searchInput) page.searchInput.forceActiveFocus() })
    }
    function closeSearch() {
        searching = false
        if (page.model)
            page.model.search = ""
    }

    Component.onCompleted: if (model) model.loadOnAppear()

    Shortcut {
        sequence: "Ctrl+N"
        enabled: !wordSheet.visible
        onActivated: page.openAdd()
    }
    Shortcut {
        sequence: "Ctrl+F"
        enabled: page.model && page.model.searchAvailable && !wordSheet.visible
        onActivated: page.openSearch()
    }

    Rectangle {
        anchors.fill: parent
        color: Tokens.canvas
    }

    // One list for the whole page, so that only the rows on screen are made: the heading,
    // intro, suggestions and search come before the rows, the empty state after them.
    ListView {
        id: scroller
        objectName: "pageList"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // No current row: the list would hand it the focus, taking it from the search field
        // in its header as the rows under it change.
        currentIndex: -1
        highlightFollowsCurrentItem: false
        C.ScrollBar.vertical: C.ScrollBar { policy: C.ScrollBar.AsNeeded }
        readonly property real columnWidth: Math.min(800, width - 80)
        readonly property real columnX: Math.max(40, (width - columnWidth) / 2)
        readonly property bool hasRows: page.model ? page.model.rowTotal > 0 : false
        model: page.model
        // Rows come and go with a fade.
        add: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
        remove: Transition { NumberAnimation { property: "opacity"; to: 0; duration: 150 } }
        displaced: Transition { NumberAnimation { property: "y"; duration: Theme.reduceMotion ? 150 : 300; easing.type: Easing.OutCubic } }

        header: Item {
            width: scroller.width
            height: column.implicitHeight + 40 + (scroller.hasRows && page.searching ? 12 : 24)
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
                            width: header.width - tools.width - 12
                            title: "Dictionary"
                            subtitle: "Names and words Lumavert should always spell right."
                        }
                        Row {
                            id: tools
                            anchors.right: parent.right
                            spacing: 12

                            Item {
                                objectName: "searchButton"
                                visible: page.model && page.model.searchAvailable
                                width: 34
                                height: 34
                                Accessible.role: Accessible.Button
                                Accessible.name: "Search (Ctrl+F)"
                                Accessible.onPressAction: page.openSearch()
                                activeFocusOnTab: true
                                Keys.onSpacePressed: page.openSearch()
                                Keys.onReturnPressed: page.openSearch()
                                FocusMark {}
                                Icon {
                                    anchors.centerIn: parent
                                    size: 14
                                    name: "magnifyingglass"
                                    color: Tokens.ink2
                                }
                                MouseArea {
                                    id: searchMouse
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    onClicked: page.openSearch()
                                }
                                ShellToolTip {
                                    shown: searchMouse.containsMouse
                                    text: "Search (Ctrl+F)"
                                }
                            }
                            Item {
                                objectName: "actionsButton"
                                width: 34
                                height: 34
                                Accessible.role: Accessible.ButtonMenu
                                Accessible.name: "More dictionary actions"
                                Accessible.onPressAction: actionsMenu.popup(0, height)
                                activeFocusOnTab: true
                                Keys.onSpacePressed: actionsMenu.popup(0, height)
                                Keys.onReturnPressed: actionsMenu.popup(0, height)
                                FocusMark {}
                                Icon {
                                    anchors.centerIn: parent
                                    size: 16
                                    name: "ellipsis"
                                    color: Tokens.ink2
                                }
                                MouseArea {
                                    id: actionsMouse
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    onClicked: actionsMenu.popup(0, parent.height)
                                }
                                ShellToolTip {
                                    shown: actionsMouse.containsMouse && !actionsMenu.visible
                                    text: "Import, export, automatic words"
                                }
                                ShellMenu {
                                    id: actionsMenu
                                    objectName: "actionsMenu"
                                    ShellMenuItem {
                                        objectName: "learnWordsItem"
                                        text: "Add corrected words automatically"
                                        markable: true
                                        marked: page.model ? page.model.learnWords : false
                                        onTriggered: page.model.learnWords = !page.model.learnWords
                                    }
                                    C.MenuSeparator {}
                                    ShellMenuItem {
                                        objectName: "importItem"
                                        text: "Import CSV\u2026"
                                        onTriggered: page.model.importCSV()
                                    }
                                    ShellMenuItem {
                                        objectName: "exportItem"
                                        text: "Export CSV\u2026"
                                        enabled: page.model && page.model.hasEntries
                                        onTriggered: page.model.exportCSV()
                                    }
                                }
                            }
                            PrimaryButton {
                                id: addButton
                                objectName: "addNewButton"
                                text: "Add new"
                                onClicked: page.openAdd()
                                ShellToolTip {
                                    shown: addButton.hovered
                                    text: "Add a word (Ctrl+N)"
                                }
                            }
                        }
                    }

                    FeatureIntro {
                        objectName: "dictionaryIntro"
                        width: parent.width
                        kind: "dictionary"
                    }

                    SuggestionsCard {
                        objectName: "suggestionsCard"
                        visible: page.model && page.model.suggestionsShown
                        width: parent.width
                        suggestions: page.model ? page.model.suggestions : []
                        added: page.model ? page.model.addedTerms : []
                        onAdd: (word) => page.model.addWord(word)
                        onAddWord: page.openAdd()
                    }

                Column {
                    objectName: "listStack"
                    visible: scroller.hasRows && page.searching
                    width: parent.width
                    spacing: 12

                    Rectangle {
                        objectName: "searchRow"
                        visible: page.searching
                        width: parent.width
                        height: 34
                        radius: 17
                        color: Tokens.group
                        border.width: field.activeFocus ? 1.5 : 0.75
                        border.color: field.activeFocus ? Tokens.primary : Tokens.hairline
                        Keys.onEscapePressed: page.closeSearch()

                        Icon {
                            id: glass
                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            size: 14
                            name: "magnifyingglass"
                            color: Tokens.ink3
                            Accessible.ignored: true
                        }
                        TextInput {
                            id: field
                            objectName: "searchField"
                            anchors.left: glass.right
                            anchors.leftMargin: 4
                            anchors.right: closeButton.left
                            anchors.rightMargin: 4
                            anchors.verticalCenter: parent.verticalCenter
                            font: Typography.sized(14, Font.Normal)
                            color: Tokens.ink
                            selectionColor: Tokens.selection
                            selectByMouse: true
                            clip: true
                            text: page.model ? page.model.search : ""
                            onTextEdited: page.model.search = text
                            Keys.onEscapePressed: page.closeSearch()
                            Component.onCompleted: page.searchInput = field
                            Accessible.role: Accessible.EditableText
                            activeFocusOnTab: true
                            Accessible.name: "Search"
                            Text {
                                visible: field.text === ""
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Search"
                                textFormat: Text.PlainText
                                font: field.font
                                color: Tokens.ink3
                                Accessible.ignored: true
                            }
                        }
                        Item {
                            id: closeButton
                            objectName: "closeSearch"
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            width: 22
                            height: 22
                            Accessible.role: Accessible.Button
                            Accessible.name: "Close search"
                            Accessible.onPressAction: page.closeSearch()
                            activeFocusOnTab: true
                            Keys.onSpacePressed: page.closeSearch()
                            Keys.onReturnPressed: page.closeSearch()
                            FocusMark {}
                            Icon {
                                anchors.centerIn: parent
                                size: 14
                                name: "xmark.circle.fill"
                                color: Tokens.ink3
                            }
                            MouseArea {
                                id: closeMouse
                                anchors.fill: parent
                                hoverEnabled: true
                                onClicked: page.closeSearch()
                            }
                            ShellToolTip {
                                shown: closeMouse.containsMouse
                                text: "Close search"
                            }
                        }
                    }
                    // The list card's top when no row matches the search.
                    CardBackground {
                        objectName: "noMatchCard"
                        visible: page.model && page.model.noMatchText !== ""
                        width: parent.width
                        padding: 0
                        height: noMatch.implicitHeight
                        Text {
                            id: noMatch
                            objectName: "noMatch"
                            width: parent.width
                            leftPadding: 16
                            rightPadding: 16
                            topPadding: 12
                            bottomPadding: 12
                            text: page.model ? page.model.noMatchText : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Typography.sized(14, Font.Normal)
                            color: Tokens.ink2
                        }
                    }
                }
            }
        }

        delegate: Item {
            id: entry
            required property int index
            required property string rowId
            required property string term
            required property bool learned
            required property string detail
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
            WordRow {
                objectName: "wordRow"
                x: scroller.columnX
                width: scroller.columnWidth
                height: 42
                term: entry.term
                learned: entry.learned
                detail: entry.detail
                accessibleName: entry.accessibleName
                onEdit: page.openEdit(entry.rowId)
                onRemove: page.model.removeRow(entry.rowId)
            }
        }

        footer: Item {
            width: scroller.width
            height: emptyState.visible ? emptyState.height + 88 : 88
            SuggestionsCard {
                id: emptyState
                objectName: "emptyState"
                x: scroller.columnX
                width: scroller.columnWidth
                visible: page.model && page.model.rowTotal === 0 && !page.model.suggestionsShown
                suggestions: []
                added: []
                onAddWord: page.openAdd()
            }
        }
    }

    DictionaryToast {
        id: toast
        objectName: "toast"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        visible: opacity > 0
        opacity: page.model && page.model.toastShown ? 1 : 0
        message: page.model ? page.model.toastMessage : ""
        hasUndo: page.model ? page.model.toastHasUndo : false
        onUndo: page.model.undoToast()
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InQuad } }
        Connections {
            target: page.model
            // A new toast comes in from the bottom edge.
            function onToastChanged() {
                if (page.model.toastShown)
                    enter.restart()
            }
        }
        transform: Translate { id: shift; y: 0 }
        NumberAnimation {
            id: enter
            target: shift
            property: "y"
            from: Theme.reduceMotion ? 0 : 24
            to: 0
            duration: 360
            easing.type: Easing.OutBack
        }
    }

    WordSheet {
        id: wordSheet
        objectName: "wordSheet"
        check: function(rowId, text) { return page.model.saveSheet(rowId, text) }
        onRemoveRequested: (rowId) => page.model.removeRow(rowId)
    }
}
