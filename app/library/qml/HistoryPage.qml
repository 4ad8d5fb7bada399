import QtQuick
import QtQuick.Controls.Basic as Controls
import Lumavert.Ui
import Lumavert.Styles

// The dictation section's History page: every dictation and agent entry by day, with search,
// sections, a filter, replay, retry, paste and delete. Rows are keyed by record id, so a reload
// moves, adds and removes rows in place and an open row stays open.
Item {
    id: root
    objectName: "historyPage"

    // A HistoryPageModel.
    property var model
    property var weekPanel: null
    readonly property var texts: model ? model.texts : ({})
    readonly property bool empty: model && model.emptyHistory
    property bool confirmingDiscard: false
    // The week panel stands in a column of its own beside a wide page, else in the header.
    readonly property bool wide: width >= 900
    readonly property bool sideColumn: wide && weekPanel !== null && weekPanel !== undefined
        && !empty
    // The columns start at the leading edge of a centred frame, wider on wide pages.
    readonly property real frameWidth: Math.max(0, Math.min(width - 80, wide ? 1092 : 800))

    // Made when first opened, as the prompts are: the page's first frame does not wait for them
    // (the sheet by address, nor for compiling it).
    property Controls.Popup dataSheet: null
    function openDataSheet() {
        if (!dataSheet)
            dataSheet = Qt.createComponent("DataHandlingSheet.qml").createObject(root,
                { page: root.model })
        dataSheet.open()
    }

    Component.onCompleted: if (model) model.shown()
    Component.onDestruction: if (model) model.hidden()

    Shortcut {
        sequence: "Ctrl+F"
        enabled: root.model && root.model.loaded && !root.empty
        onActivated: if (list.headerItem) list.headerItem.focusSearch()
    }

    Rectangle {
        anchors.fill: parent
        color: Tokens.canvas
    }

    ListView {
        id: list
        objectName: "historyList"
        readonly property var pageModel: root.model
        visible: root.model && root.model.loaded && !root.model.unavailable
        x: (parent.width - root.frameWidth) / 2
        width: Math.min(720, root.frameWidth - (root.sideColumn ? 268 + 24 : 0))
        height: parent.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        currentIndex: -1
        highlightFollowsCurrentItem: false
        // A header that grows after the first layout (the intro, the week panel, the toolbar)
        // would push the page's top out of view: a list resting at its top stays there.
        property bool atTop: true
        onContentYChanged: atTop = contentY - originY < 1
        onOriginYChanged: if (atTop) contentY = originY
        model: root.model && !root.empty && root.texts.shownCount > 0 ? root.model.rows : null
        Controls.ScrollBar.vertical: Controls.ScrollBar {}

        header: HistoryHeader {
            width: list.width
            model: root.model
            weekPanel: root.sideColumn ? null : root.weekPanel
            texts: root.texts
            onDiscardRequested: root.confirmingDiscard = true
        }
        footer: Item {
            width: list.width
            height: (root.model && root.model.capped && list.count > 0 ? 40 : 0) + 40
            Text {
                objectName: "capNotice"
                visible: root.model && root.model.capped && list.count > 0
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                y: 8
                text: root.texts.capNotice || ""
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink3
            }
        }

        section.property: "dayLabel"
        section.criteria: ViewSection.FullString
        section.labelPositioning: ViewSection.InlineLabels | ViewSection.CurrentLabelAtStart
        section.delegate: Rectangle {
            objectName: "dayHeader"
            required property string section
            width: list.width
            height: 34
            color: Tokens.canvas
            Text {
                x: 4
                y: 8
                text: parent.section
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.DemiBold)
                color: Tokens.ink
                Accessible.role: Accessible.Heading
            }
        }

        delegate: HistoryRow {
            width: list.width
            page: list.pageModel
            onDataSheetRequested: root.openDataSheet()
        }

        // The list's changes move on the smooth slow spring, or a short ease while motion is
        // reduced.
        add: Transition { MotionAnimation { property: "opacity"; from: 0; to: 1; preferred: Motion.springSmoothSlow } }
        remove: Transition { MotionAnimation { property: "opacity"; to: 0; preferred: Motion.springSmoothSlow } }
        displaced: Transition { MotionAnimation { properties: "y"; preferred: Motion.springSmoothSlow } }
    }

    // The side column scrolls with the list.
    Item {
        anchors.fill: parent
        clip: true
        visible: list.visible
        Loader {
            id: sideColumn
            objectName: "weekSideColumn"
            active: root.sideColumn
            x: list.x + list.width + 24
            y: 116 - (list.contentY - list.originY)
            width: 268
            // By address, as the header's.
            Component.onCompleted: setSource("DictationWeekPanel.qml",
                { model: Qt.binding(() => root.weekPanel) })
            onLoaded: root.weekPanel.requestRefresh()
            Connections {
                target: sideColumn.item
                ignoreUnknownSignals: true
                function onAllInsights() { root.weekPanel.openAllInsights() }
            }
        }
    }

    // The empty states, below the header the list draws.
    Column {
        objectName: root.empty ? "firstRunEmpty" : "filteredEmpty"
        visible: root.model && root.model.loaded && !root.model.unavailable
            && (root.empty || root.texts.shownCount === 0)
        x: list.x
        width: list.width
        y: (list.headerItem ? list.headerItem.height : 0) + (root.empty ? 120 : 96)
        spacing: root.empty ? 12 : 8

        LumavertMark {
            visible: root.empty
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44
            height: 44
        }
        Text {
            visible: root.empty
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Nothing here yet"
            textFormat: Text.PlainText
            font: Typography.sized(24, Font.Bold)
            color: Tokens.ink
        }
        Row {
            objectName: "holdPrompt"
            visible: root.empty && !!root.texts.keyPromptShown
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.texts.keyPromptVerb || ""
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.Normal)
                color: Tokens.ink2
            }
            Keycap {
                anchors.verticalCenter: parent.verticalCenter
                label: root.texts.hotkeyName || ""
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.texts.keyPromptRest || ""
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.Normal)
                color: Tokens.ink2
            }
        }
        // No key is heard: the pill, or a desktop shortcut, is what starts a dictation.
        Text {
            objectName: "clickPrompt"
            visible: root.empty && !root.texts.keyPromptShown
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.texts.wholePrompt || ""
            textFormat: Text.PlainText
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink2
        }
        Text {
            visible: root.empty
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Every dictation lands here, even the ones that don't make it —\nso nothing you say is ever lost."
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Normal)
            color: Tokens.ink3
        }

        Icon {
            visible: !root.empty
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.texts.emptySymbol || "tray"
            size: 28
            color: root.texts.emptyTitle === "Nothing needs attention." ? Tokens.primary : Tokens.ink3
        }
        Text {
            objectName: "emptyTitle"
            visible: !root.empty
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.texts.emptyTitle || ""
            textFormat: Text.PlainText
            font: Typography.sized(14, Font.DemiBold)
            color: Tokens.ink
        }
        Text {
            visible: !root.empty && text !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.texts.emptyMessage || ""
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Normal)
            color: Tokens.ink2
        }
        Row {
            visible: !root.empty
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            QuietButton {
                visible: root.texts.clearSearch === true
                controlSize: "small"
                text: "Clear Search"
                onClicked: root.model.query = ""
            }
            QuietButton {
                visible: root.texts.showAll === true
                controlSize: "small"
                text: "Show All"
                onClicked: root.model.filter = "all"
            }
        }
    }

    Column {
        objectName: "historyUnavailable"
        visible: root.model && root.model.loaded && root.model.unavailable
        anchors.centerIn: parent
        width: Math.min(420, parent.width - 80)
        spacing: 8
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "externaldrive.badge.exclamationmark"
            size: 28
            color: Tokens.ink3
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.texts.unavailable || ""
            textFormat: Text.PlainText
            font: Typography.sized(14, Font.DemiBold)
            color: Tokens.ink
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Lumavert couldn't read its history database. Dictation still works."
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Normal)
            color: Tokens.ink2
        }
    }

    // The discard prompt.
    Loader {
        readonly property bool wanted: root.confirmingDiscard
        active: false
        onWantedChanged: if (wanted) active = true
        Component.onCompleted: if (wanted) active = true
        sourceComponent: Controls.Popup {
            id: discardPrompt
            objectName: "discardPrompt"
            parent: root
            visible: root.confirmingDiscard
            onClosed: root.confirmingDiscard = false
            modal: true
            anchors.centerIn: parent
            width: 380
            padding: 20
            background: Rectangle { radius: 12; color: Tokens.surface; border.width: 0.5; border.color: Tokens.hairline }
            Column {
                width: parent.width
                spacing: 12
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.texts.discardTitle || ""
                    textFormat: Text.PlainText
                    font: Typography.sized(14, Font.DemiBold)
                    color: Tokens.ink
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: "Their audio will be deleted. This can't be undone."
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.ink2
                }
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    QuietButton {
                        text: "Cancel"
                        onClicked: discardPrompt.close()
                    }
                    QuietButton {
                        objectName: "discardConfirm"
                        destructive: true
                        text: root.texts.discardAction || ""
                        onClicked: {
                            root.model.discardFailed()
                            discardPrompt.close()
                        }
                    }
                }
            }
        }
    }

    // The add-to-dictionary prompt.
    Loader {
        readonly property bool wanted: !!(root.model && root.model.dictionaryPromptOpen)
        active: false
        onWantedChanged: if (wanted) active = true
        Component.onCompleted: if (wanted) active = true
        sourceComponent: Controls.Popup {
            id: dictionaryPrompt
            objectName: "dictionaryPrompt"
            parent: root
            visible: root.model && root.model.dictionaryPromptOpen
            onOpened: { term.text = ""; term.forceActiveFocus() }
            onClosed: if (root.model && root.model.dictionaryPromptOpen) root.model.cancelDictionaryPrompt()
            modal: true
            anchors.centerIn: parent
            width: 360
            padding: 20
            background: Rectangle { radius: 12; color: Tokens.surface; border.width: 0.5; border.color: Tokens.hairline }
            Column {
                width: parent.width
                spacing: 10
                Text {
                    text: "Add to Dictionary"
                    textFormat: Text.PlainText
                    font: Typography.sized(14, Font.DemiBold)
                    color: Tokens.ink
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: "Lumavert will spell it exactly like this from now on."
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.ink2
                }
                Rectangle {
                    width: parent.width
                    height: 30
                    radius: 8
                    color: Tokens.canvas
                    border.width: term.activeFocus ? 1.5 : 0.5
                    border.color: term.activeFocus ? Tokens.primary : Tokens.hairline
                    TextInput {
                        id: term
                        objectName: "dictionaryTerm"
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        verticalAlignment: TextInput.AlignVCenter
                        font: Typography.sized(14, Font.Normal)
                        color: Tokens.ink
                        clip: true
                        Accessible.name: "Word or name"
                        onAccepted: root.model.commitDictionaryTerm(text)
                        Text {
                            visible: term.text === ""
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Word or name"
                            textFormat: Text.PlainText
                            font: term.font
                            color: Tokens.ink3
                        }
                    }
                }
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    QuietButton {
                        text: "Cancel"
                        onClicked: root.model.cancelDictionaryPrompt()
                    }
                    QuietButton {
                        text: "Add"
                        onClicked: root.model.commitDictionaryTerm(term.text)
                    }
                }
            }
        }
    }

    // The toast comes in from the bottom edge with a fade and leaves with a quick fade; while
    // motion is reduced it only fades. Its words stay while it fades out.
    GlassSurface {
        id: toast
        objectName: "historyToast"
        readonly property bool wanted: root.model !== undefined && root.model !== null
            && root.model.toast !== ""
        property string words: ""
        onWantedChanged: if (wanted) words = root.model.toast
        visible: opacity > 0
        opacity: wanted ? 1 : 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        width: toastText.implicitWidth + 32
        height: toastText.implicitHeight + 16
        radius: height / 2
        transform: Translate {
            y: toast.wanted || Theme.reduceMotion ? 0 : toast.height + 20
            Behavior on y { MotionAnimation { preferred: toast.wanted ? Motion.springBouncy : Motion.easeInShort } }
        }
        readonly property int fadeMs: fade.duration
        Behavior on opacity { MotionAnimation { id: fade; preferred: toast.wanted ? Motion.springBouncy : Motion.easeInShort } }
        Connections {
            target: root.model
            ignoreUnknownSignals: true
            function onToastChanged() { if (toast.wanted) toast.words = root.model.toast }
        }
        Text {
            id: toastText
            objectName: "toastText"
            anchors.centerIn: parent
            text: toast.words
            textFormat: Text.PlainText
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink
            Accessible.role: Accessible.StaticText
        }
    }
}
