import QtQuick
import Lumavert.Ui

// The quick-draft panel's content: the open draft's title and word count with the recent
// drafts, size and put-away controls; the editor with a hint while the draft is empty; and
// delete, copy and paste into the application the user came from.
Item {
    id: view

    // DraftsModel, QuickDraftController, DraftEditorRegistry and the panel's window.
    property var model
    property var controller
    property var editors
    property var panel

    readonly property bool blank: !model || model.currentBlank
    // The user asked for the polish bar; it also shows while a polish runs or has news.
    property bool polishing: false
    readonly property bool showsPolishBar: polishing || (model && (model.working !== "" || model.status !== ""))
    readonly property bool empty: !model || model.currentText === ""

    function wordsText(count) {
        return count === 1 ? "· 1 word" : "· " + Number(count).toLocaleString(Qt.locale(), "f", 0) + " words"
    }
    function paste() {
        if (!view.blank && controller && controller.canPaste)
            controller.paste()
    }

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        onActivated: view.paste()
    }
    Shortcut {
        sequence: "Escape"
        onActivated: {
            if (view.polishing)
                view.polishing = false
            else if (view.controller)
                view.controller.putAway()
        }
    }
    Connections {
        target: view.controller
        function onPolishRequested() {
            view.polishing = true
            Qt.callLater(function() { if (polishBar.item) polishBar.item.focusInstruction() })
        }
    }

    // Where a compositor runs the window has a clear margin around the view for its shadow:
    // layers that darken towards the panel, a little lower than it, with no gap below it.
    Repeater {
        model: view.panel && view.panel.margin > 0 ? 4 : 0
        delegate: Rectangle {
            required property int index
            readonly property real spread: (4 - index) * 3
            objectName: "panelShadow"
            x: -spread
            y: -spread + 2
            width: view.width + 2 * spread
            height: view.height + 2 * spread
            radius: spread
            color: Qt.rgba(0, 0, 0, Tokens.dark ? 0.09 : 0.035)
        }
    }

    // The window has no frame, and no shadow where no compositor draws one: its edge must show
    // against a white window in light and a black one in dark.
    Rectangle {
        objectName: "panelEdge"
        anchors.fill: parent
        color: Tokens.surface
        border.width: 1
        // Opaque: a border is drawn over the window's clear colour, not over the fill.
        border.color: Qt.tint(Tokens.surface, Tokens.floatingInk(Tokens.dark ? 0.24 : 0.28))
    }

    // The edges resize the panel through the window manager; the header moves it.
    Repeater {
        model: [
            { edges: Qt.LeftEdge, x: 0, y: 6, w: 6, h: -12, shape: Qt.SizeHorCursor },
            { edges: Qt.RightEdge, x: -6, y: 6, w: 6, h: -12, shape: Qt.SizeHorCursor },
            { edges: Qt.BottomEdge, x: 6, y: -6, w: -12, h: 6, shape: Qt.SizeVerCursor },
            { edges: Qt.BottomEdge | Qt.RightEdge, x: -10, y: -10, w: 10, h: 10, shape: Qt.SizeFDiagCursor },
            { edges: Qt.BottomEdge | Qt.LeftEdge, x: 0, y: -10, w: 10, h: 10, shape: Qt.SizeBDiagCursor }
        ]
        MouseArea {
            required property var modelData
            z: 10
            x: modelData.x < 0 ? view.width + modelData.x : modelData.x
            y: modelData.y < 0 ? view.height + modelData.y : modelData.y
            width: modelData.w <= 0 ? view.width + modelData.w : modelData.w
            height: modelData.h <= 0 ? view.height + modelData.h : modelData.h
            cursorShape: modelData.shape
            onPressed: if (view.panel) view.panel.beginResize(modelData.edges)
        }
    }

    Column {
        anchors.fill: parent

        Item {
            id: header
            // Made when first opened, with a row for each draft: the panel's first frame does
            // not wait for it, nor load its type.
            property QtObject recentMenu: null

            width: parent.width
            height: 44

            DragHandler {
                target: null
                onActiveChanged: if (active && view.panel) view.panel.beginMove()
            }
            Text {
                id: title
                objectName: "panelTitle"
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, controls.x - x - 8 - (count.visible ? count.width + 8 : 0))
                text: view.blank ? "New draft" : view.model.currentTitle
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.DemiBold)
                color: Tokens.ink
                elide: Text.ElideRight
            }
            Text {
                id: count
                objectName: "wordCount"
                anchors.left: title.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                visible: !view.blank
                text: view.model ? view.wordsText(view.model.currentWordCount) : ""
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink3
            }
            Row {
                id: controls
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 0

                PanelButton {
                    id: recentButton
                    objectName: "recentButton"
                    symbol: "list.bullet"
                    label: "Recent drafts"
                    onClicked: {
                        if (!header.recentMenu)
                            header.recentMenu = Qt.createComponent("RecentDraftsMenu.qml").createObject(
                                header, { model: view.model, controller: view.controller })
                        header.recentMenu.popup(recentButton, 0, recentButton.height)
                    }
                }
                PanelButton {
                    objectName: "sizeButton"
                    symbol: view.controller && view.controller.expanded
                        ? "arrow.down.right.and.arrow.up.left" : "arrow.up.left.and.arrow.down.right"
                    label: view.controller && view.controller.expanded ? "Smaller" : "Bigger"
                    onClicked: view.controller.toggleExpanded()
                }
                PanelButton {
                    objectName: "putAwayButton"
                    symbol: "xmark"
                    label: "Put away (it's saved)"
                    onClicked: view.controller.putAway()
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 0.5
            color: Tokens.hairline
        }
        Item {
            width: parent.width
            height: parent.height - header.height - footer.height - polishArea.height - 1

            DraftEditor {
                id: editor
                anchors.fill: parent
                model: view.model
                editors: view.editors
                locked: view.model ? view.model.working !== "" : false
            }
            Column {
                objectName: "emptyHint"
                visible: view.empty
                x: 29
                y: 12
                spacing: 4
                enabled: false

                Row {
                    spacing: 6
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: view.controller ? view.controller.talkKeyLead : ""
                        textFormat: Text.PlainText
                        font: Typography.sized(15, Font.Normal)
                        color: Tokens.ink2
                    }
                    Keycap {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !!view.controller && view.controller.showsTalkKey
                        label: view.controller ? view.controller.talkKeyName : ""
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "and speak, or type."
                        textFormat: Text.PlainText
                        font: Typography.sized(15, Font.Normal)
                        color: Tokens.ink2
                    }
                }
                Text {
                    text: "Press " + (view.controller && view.controller.shortcutText !== ""
                        ? view.controller.shortcutText : "the shortcut")
                        + " again to put it away. It's saved in Drafts."
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.ink3
                }
            }
        }
        Item {
            id: polishArea
            width: parent.width
            height: polishBar.item ? polishBar.item.implicitHeight + 8 : 0
            Loader {
                id: polishBar
                objectName: "polishBar"
                x: 12
                width: parent.width - 24
                active: view.showsPolishBar
                sourceComponent: PolishBar { model: view.model }
            }
        }
        Rectangle {
            width: parent.width
            height: 0.5
            color: Tokens.hairline
        }
        Item {
            id: footer
            width: parent.width
            height: 48

            Row {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Item {
                    id: polishToggle
                    objectName: "polishToggle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    enabled: !view.blank
                    opacity: enabled ? 1 : 0.4
                    Accessible.role: Accessible.Button
                    Accessible.name: "Polish"
                    Accessible.onPressAction: view.polishing = !view.polishing
                    activeFocusOnTab: true
                    Keys.onSpacePressed: view.polishing = !view.polishing
                    Keys.onReturnPressed: view.polishing = !view.polishing
                    FocusMark {}
                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: view.polishing ? Tokens.primary : Tokens.primaryContainer
                    }
                    Icon {
                        anchors.centerIn: parent
                        size: 13
                        name: "sparkles"
                        color: view.polishing ? Tokens.inkOnPrimary : Tokens.onPrimaryContainer
                    }
                    MouseArea {
                        id: polishMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: view.polishing = !view.polishing
                    }
                    ShellToolTip {
                        shown: polishMouse.containsMouse
                        text: "Polish: fix, shorten, change the tone, or say what to change"
                    }
                }

                Row {
                    objectName: "undoDelete"
                    visible: view.model && view.model.hasDeleted
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Text {
                        text: "Deleted"
                        textFormat: Text.PlainText
                        font: Typography.sized(12, Font.Normal)
                        color: Tokens.ink2
                    }
                    Text {
                        text: "Undo"
                        textFormat: Text.PlainText
                        font: Typography.sized(12, Font.DemiBold)
                        color: Tokens.primary
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        MouseArea {
                            anchors.fill: parent
                            onClicked: view.model.undoDelete()
                        }
                    }
                }
                Text {
                    objectName: "saveProblem"
                    visible: text !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.model ? view.model.saveProblem : ""
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.danger
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                PanelButton {
                    objectName: "deleteButton"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "trash"
                    label: "Delete draft"
                    ringed: true
                    enabled: !view.blank
                    onClicked: {
                        view.model.remove(view.model.currentId)
                        view.model.newDraft()
                    }
                }
                QuietButton {
                    id: copyButton
                    objectName: "copyButton"
                    anchors.verticalCenter: parent.verticalCenter
                    controlSize: "large"
                    text: copied.running ? "Copied" : "Copy"
                    enabled: !view.blank
                    onClicked: {
                        view.editors.copyText(view.model.selectedOrAllText())
                        copied.restart()
                    }
                    Timer {
                        id: copied
                        interval: 1500
                    }
                }
                FilledButton {
                    id: pasteButton
                    objectName: "pasteButton"
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.controller ? view.controller.pasteTitle : "Paste"
                    enabled: !view.blank && view.controller && view.controller.canPaste
                    onClicked: view.paste()
                    ShellToolTip {
                        shown: pasteButton.hovered
                        text: view.controller ? view.controller.pasteHelp : ""
                    }
                }
            }
        }
    }

    component PanelButton: Item {
        id: button
        property string symbol
        property string label
        property bool ringed: false
        signal clicked()
        implicitWidth: ringed ? 32 : 30
        implicitHeight: ringed ? 32 : 30
        opacity: enabled ? 1 : 0.4
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: button.clicked()
        activeFocusOnTab: true
        Keys.onSpacePressed: button.clicked()
        Keys.onReturnPressed: button.clicked()
        FocusMark {}
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: mouse.pressed ? Tokens.selection : mouse.containsMouse ? Tokens.group : "transparent"
            border.width: button.ringed ? 1 : 0
            border.color: Tokens.hairline
        }
        Icon {
            anchors.centerIn: parent
            size: 13
            name: button.symbol
            color: Tokens.ink2
        }
        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: button.clicked()
        }
        ShellToolTip {
            shown: mouse.containsMouse
            text: button.label
        }
    }
}
