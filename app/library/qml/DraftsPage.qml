import QtQuick
import QtQuick.Controls.Basic as Controls
import Lumavert.Ui
import Lumavert.Styles

// The drafts section of the main window: the drafts as cards, their search, pins and deletes
// with an undo toast. Drafts are written in the quick-draft panel, which every new-draft control
// and every card opens.
Item {
    id: page

    // DraftsModel and QuickDraftController.
    property var model
    property var controller
    property bool searching: false
    readonly property bool showsList: model && (model.count > 0 || model.query !== "" || searching)

    function newDraft() {
        if (controller)
            controller.showNew()
    }
    function toggleSearch() {
        if (searching) {
            searching = false
            model.query = ""
        } else {
            searching = true
            Qt.callLater(function() { if (searchField) searchField.forceActiveFocus() })
        }
    }
    property Item searchField: null

    Component.onCompleted: if (model) model.requestFocus()
    Component.onDestruction: if (model) model.saveNow()

    Shortcut {
        sequence: "Ctrl+N"
        onActivated: page.newDraft()
    }
    Shortcut {
        sequence: "Ctrl+F"
        enabled: page.showsList
        onActivated: page.toggleSearch()
    }

    Rectangle {
        anchors.fill: parent
        color: Tokens.canvas
    }

    // One list for the whole page, so that only the cards in view are built; the page's top
    // (header, search, empty state) is its header.
    ListView {
        id: scroller
        objectName: "draftScroller"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // No current row: the list would hand it the focus, taking it from the search field
        // in its header as the rows under it change.
        currentIndex: -1
        highlightFollowsCurrentItem: false
        Controls.ScrollBar.vertical: Controls.ScrollBar {}
        readonly property real columnWidth: Math.min(720, width - 80)
        readonly property real columnX: Math.max(40, (width - columnWidth) / 2)
        model: page.showsList ? page.model : null
        spacing: 12

        header: Item {
            width: scroller.width
            height: column.implicitHeight + 40 + (page.showsList ? 12 : 0)

            Column {
                id: column
                x: scroller.columnX
                y: 40
                width: scroller.columnWidth
                spacing: 24

                Row {
                    id: header
                    width: parent.width
                    spacing: 12

                    PageHeader {
                        width: header.width - chip.width - more.width - newButton.width
                            - 3 * header.spacing
                        title: "Drafts"
                        subtitle: "Say it messy, polish it, send it anywhere."
                    }
                    ShortcutChip {
                        id: chip
                        keys: page.controller ? page.controller.shortcutKeys : []
                        onClicked: if (page.controller) page.controller.openShortcutSettings()
                    }
                    Item {
                        id: more
                        objectName: "moreButton"
                        width: 34
                        height: 34
                        Accessible.role: Accessible.ButtonMenu
                        Accessible.name: "More drafts actions"
                        Accessible.onPressAction: moreMenu.popup(more, 0, more.height)
                        activeFocusOnTab: true
                        Keys.onSpacePressed: moreMenu.popup(more, 0, more.height)
                        Keys.onReturnPressed: moreMenu.popup(more, 0, more.height)
                        FocusMark {}
                        Icon {
                            anchors.centerIn: parent
                            size: 16
                            name: "ellipsis"
                            color: Tokens.ink2
                        }
                        MouseArea {
                            id: moreMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: moreMenu.popup(more, 0, more.height)
                        }
                        ShellToolTip {
                            shown: moreMouse.containsMouse && !moreMenu.visible
                            text: "More"
                        }
                        ShellMenu {
                            id: moreMenu
                            objectName: "moreMenu"
                            ShellMenuItem {
                                objectName: "askDrafts"
                                text: "Ask your drafts…"
                                onTriggered: if (page.model) page.model.askDrafts()
                            }
                            ShellMenuItem {
                                objectName: "howDraftsWork"
                                text: "How Drafts works"
                                onTriggered: howItWorks.open()
                            }
                        }
                    }
                    PrimaryButton {
                        id: newButton
                        objectName: "newDraftButton"
                        text: "New draft"
                        onClicked: page.newDraft()
                        ShellToolTip {
                            shown: newButton.hovered
                            text: "New draft (Ctrl+N)"
                        }
                    }
                }

                FeatureIntro {
                    objectName: "draftsIntro"
                    width: parent.width
                    kind: "drafts"
                }

                Column {
                    objectName: "draftList"
                    visible: page.showsList
                    width: parent.width
                    spacing: 12

                    Item {
                        width: parent.width
                        height: 34

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Recent"
                            textFormat: Text.PlainText
                            font: Typography.sized(16, Font.DemiBold)
                            color: Tokens.ink
                        }
                        Item {
                            objectName: "searchButton"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: 30
                            height: 30
                            Accessible.role: Accessible.Button
                            Accessible.name: "Search drafts"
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
                                onClicked: page.toggleSearch()
                            }
                            ShellToolTip {
                                shown: searchMouse.containsMouse
                                text: "Search drafts (Ctrl+F)"
                            }
                        }
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: Tokens.hairline
                        }
                    }

                    Rectangle {
                        visible: page.searching
                        width: parent.width
                        height: 34
                        radius: 17
                        color: Tokens.group
                        border.width: field.activeFocus ? 1.5 : 0.75
                        border.color: field.activeFocus ? Tokens.primary : Tokens.hairline

                        Icon {
                            id: glass
                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            size: 14
                            name: "magnifyingglass"
                            color: Tokens.ink3
                        }
                        TextInput {
                            id: field
                            objectName: "searchField"
                            anchors.left: glass.right
                            anchors.leftMargin: 6
                            anchors.right: closeSearch.left
                            anchors.rightMargin: 4
                            anchors.verticalCenter: parent.verticalCenter
                            font: Typography.sized(14, Font.Normal)
                            color: Tokens.ink
                            selectionColor: Tokens.selection
                            clip: true
                            text: page.model ? page.model.query : ""
                            onTextEdited: page.model.query = text
                            Keys.onEscapePressed: page.toggleSearch()
                            Component.onCompleted: page.searchField = field
                            Accessible.name: "Search drafts"
                            Text {
                                visible: field.text === ""
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Search drafts"
                                textFormat: Text.PlainText
                                font: field.font
                                color: Tokens.ink3
                            }
                        }
                        Item {
                            id: closeSearch
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            width: 22
                            height: 22
                            Accessible.role: Accessible.Button
                            Accessible.name: "Close search"
                            Icon {
                                anchors.centerIn: parent
                                size: 14
                                name: "xmark.circle.fill"
                                color: Tokens.ink3
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: page.toggleSearch()
                            }
                        }
                    }

                    Text {
                        objectName: "noMatch"
                        visible: page.model && page.model.count === 0
                        topPadding: 8
                        bottomPadding: 8
                        text: "No drafts match “" + (page.model ? page.model.query.trim() : "") + "”."
                        textFormat: Text.PlainText
                        font: Typography.sized(14, Font.Normal)
                        color: Tokens.ink2
                    }
                }

                CardBackground {
                    objectName: "emptyState"
                    visible: !page.showsList
                    width: parent.width

                    Column {
                        width: parent.width
                        spacing: 12

                        Column {
                            width: parent.width
                            spacing: 4
                            Text {
                                text: "For thoughts you'll come back to"
                                textFormat: Text.PlainText
                                font: Typography.sized(16, Font.DemiBold)
                                color: Tokens.ink
                            }
                            Text {
                                width: parent.width
                                text: "A to-do list, a message to polish before you send it, an idea. Speak or type."
                                textFormat: Text.PlainText
                                font: Typography.sized(14, Font.Normal)
                                color: Tokens.ink2
                                wrapMode: Text.Wrap
                            }
                        }
                        Row {
                            spacing: 12
                            PrimaryButton {
                                objectName: "startDraftButton"
                                text: "Start a draft"
                                systemImage: "square.and.pencil"
                                onClicked: page.newDraft()
                            }
                            ShortcutChip {
                                anchors.verticalCenter: parent.verticalCenter
                                keys: page.controller ? page.controller.shortcutKeys : []
                                onClicked: if (page.controller) page.controller.openShortcutSettings()
                            }
                        }
                        Row {
                            spacing: 6
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                size: 12
                                name: "lock"
                                color: Tokens.ink2
                            }
                            Text {
                                text: "Drafts stay on this computer"
                                textFormat: Text.PlainText
                                font: Typography.sized(12, Font.Normal)
                                color: Tokens.ink2
                            }
                        }
                    }
                }
            }
        }
        delegate: Item {
            id: row
            required property var model
            width: scroller.width
            height: card.height

            DraftCard {
                id: card
                objectName: "draftCard"
                x: scroller.columnX
                width: scroller.columnWidth
                draftId: row.model.draftId
                title: row.model.title
                preview: row.model.preview
                pinned: row.model.pinned
                day: row.model.day
                time: row.model.time
                rightToLeft: row.model.rightToLeft
                onOpen: if (page.controller) page.controller.showDraft(draftId)
                onPin: page.model.togglePin(draftId)
                onRemove: page.model.remove(draftId)
            }
        }
        footer: Item {
            width: scroller.width
            height: 88
        }
    }

    Controls.Popup {
        id: howItWorks
        objectName: "howItWorks"
        anchors.centerIn: parent
        width: Math.min(680, page.width - 40)
        modal: true
        // Escape closes it, and Return is the sheet's "Got it".
        focus: true
        padding: 0
        background: Rectangle {
            color: Tokens.canvas
            radius: 12
            border.width: 0.5
            border.color: Tokens.hairline
        }
        // Built when it opens: the intro's story is not made for a page that never shows it.
        contentItem: Loader {
            active: howItWorks.visible
            sourceComponent: IntroSheet {
                kind: "drafts"
                onFinished: howItWorks.close()
            }
        }
    }

    Rectangle {
        objectName: "undoToast"
        visible: page.model && page.model.hasDeleted
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        width: toastRow.implicitWidth + 32
        height: toastRow.implicitHeight + 16
        radius: height / 2
        color: Tokens.surface
        border.width: 0.5
        border.color: Tokens.hairline

        Row {
            id: toastRow
            anchors.centerIn: parent
            spacing: 12
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Draft deleted"
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.Normal)
                color: Tokens.ink
            }
            Text {
                objectName: "undoButton"
                anchors.verticalCenter: parent.verticalCenter
                text: "Undo"
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.DemiBold)
                color: Tokens.primary
                Accessible.role: Accessible.Button
                Accessible.name: text
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.model.undoDelete()
                }
            }
        }
    }
}
