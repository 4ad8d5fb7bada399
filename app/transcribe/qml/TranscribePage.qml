import QtQuick
import QtQuick.Controls.Basic as Controls
import Lumavert.Ui
import Lumavert.Styles
import Lumavert.Meetings
import Lumavert.App

// The Transcribe section of the main window: the drop card, the list of transcribed voice
// messages, recordings and transcripts with its search, filter chips and selection, and the
// ask field over its bottom edge; or, while one is open, that item's detail page.
Item {
    id: page

    // TranscribePageModel.
    property var model
    // The progress stage shown over an item's detail while it is transcribed; empty: none yet.
    readonly property bool dropTargeted: drops.containsDrag
    // A voice message's own page, or a recording's or transcript's meeting page; none: the list.
    readonly property Component detailPage: !model ? null
        : model.voiceDetail ? voicePage
        : model.detail ? meetingPage : null
    // The red of the design system.
    readonly property color red: Tokens.dark ? Qt.rgba(255 / 255, 117 / 255, 109 / 255, 1)
                                             : Qt.rgba(202 / 255, 0, 20 / 255, 1)

    objectName: "transcribePage"
    Component.onCompleted: if (model) model.pageShown()

    Rectangle {
        anchors.fill: parent
        color: Tokens.canvas
    }

    Loader {
        id: detailLoader
        objectName: "detailLoader"
        anchors.fill: parent
        active: page.detailPage !== null
        sourceComponent: page.detailPage
    }

    Component {
        id: voicePage
        VoiceMessageDetail {
            detail: page.model.voiceDetail
        }
    }

    Component {
        id: meetingPage
        Item {
            id: meetingView
            // An import that finishes here shows its tabs once the sweep is over, fading in,
            // and its speaker line or naming card later still; the meeting page itself shows
            // them as soon as the record allows.
            property Item tabs: null
            property Item speakers: null
            property Item namesCard: null
            readonly property bool tabsIn: page.model.finishedShown
            readonly property bool namesIn: page.model.namesIn
            property real tabsLook: tabsIn ? 1 : 0
            property real namesLook: namesIn ? 1 : 0
            readonly property var tabsCurve: page.model.arriving ? StageMotions.spring(0.9, 0.88)
                                                                 : StageMotions.spring(0.6, 1.0)
            readonly property var namesCurve: StageMotions.spring(0.8, 0.9)
            Behavior on tabsLook {
                enabled: !Theme.reduceMotion
                NumberAnimation {
                    duration: meetingView.tabsCurve.duration
                    easing.type: meetingView.tabsCurve.type
                    easing.bezierCurve: meetingView.tabsCurve.curve
                }
            }
            Behavior on namesLook {
                enabled: !Theme.reduceMotion
                NumberAnimation {
                    duration: meetingView.namesCurve.duration
                    easing.type: meetingView.namesCurve.type
                    easing.bezierCurve: meetingView.namesCurve.curve
                }
            }
            function named(item, name) {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.objectName === name)
                        return child
                    const deeper = named(child, name)
                    if (deeper)
                        return deeper
                }
                return null
            }
            Component.onCompleted: {
                tabs = named(meetingDetail, "tabs")
                speakers = named(meetingDetail, "speakersLine")
                namesCard = named(meetingDetail, "namesCard")
            }
            Binding {
                target: meetingView.tabs
                when: !!meetingView.tabs && !meetingView.tabsIn
                property: "visible"
                value: false
            }
            Binding {
                target: meetingView.tabs
                when: !!meetingView.tabs
                property: "opacity"
                value: meetingView.tabsLook
            }
            Binding {
                target: meetingView.speakers
                when: !!meetingView.speakers && !meetingView.namesIn
                property: "visible"
                value: false
            }
            Binding {
                target: meetingView.speakers
                when: !!meetingView.speakers
                property: "opacity"
                value: meetingView.namesLook
            }
            Binding {
                target: meetingView.namesCard
                when: !!meetingView.namesCard && !meetingView.namesIn
                property: "visible"
                value: false
            }
            Binding {
                target: meetingView.namesCard
                when: !!meetingView.namesCard
                property: "opacity"
                value: meetingView.namesLook
            }
            MeetingDetailPage {
                id: meetingDetail
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: foot.top
                detail: page.model.detail
                backTitle: "Transcribe"
                finishedShown: page.model.finishedShown
                arriving: page.model.arriving
                onBack: page.model.showList()
            }
            // While the queue works on the item, its progress stage; then its player.
            Rectangle {
                id: foot
                // An import that finishes here keeps its stage while the waveform sweeps. Not
                // read from the stage: the stage view tells the stage when it comes and goes.
                readonly property bool processing: !!page.model.detail
                    && (page.model.detail.status === "processing" || !page.model.finishedShown)
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: visible ? footColumn.implicitHeight + 24 : 0
                visible: !!page.model.player || (processing && !!page.model.stage)
                color: Tokens.canvas
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    height: 1
                    color: Tokens.hairline
                }
                Column {
                    id: footColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 12
                    anchors.leftMargin: 40
                    anchors.rightMargin: 40
                    Loader {
                        objectName: "stageSlot"
                        width: parent.width
                        active: foot.processing && !!page.model.stage
                        visible: active
                        sourceComponent: TranscriptionStageView {
                            stage: page.model.stage
                            bins: page.model.stageBins
                            player: page.model.player
                            backdrop: Tokens.canvas
                        }
                    }
                    PlayerBar {
                        objectName: "detailPlayer"
                        width: parent.width
                        visible: !foot.processing && !!page.model.player
                        player: page.model.player
                    }
                }
            }
        }
    }

    Item {
        id: listPage
        objectName: "listPage"
        anchors.fill: parent
        visible: !detailLoader.active

        FocusInView { flickable: list }

        // One list for the whole page, so that only the rows in view are built; header,
        // cards, toolbar and selection bar are its header.
        ListView {
            id: list
            objectName: "transcriptionList"
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // No current row: the list would hand it the focus, taking it from the search field
            // in its header as the rows under it change.
            currentIndex: -1
            highlightFollowsCurrentItem: false
            Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AlwaysOn }
            readonly property real columnWidth: Math.min(720, width - 80)
            readonly property real columnX: Math.max(40, (width - columnWidth) / 2)
            model: page.model ? page.model.rows : null

            property bool atTop: true
            property bool settingTop: false
            onContentYChanged: if (!settingTop) atTop = contentY <= originY + 0.5
            onOriginYChanged: {
                if (!atTop)
                    return
                settingTop = true
                contentY = originY
                settingTop = false
            }

            header: Item {
                width: list.width
                height: column.implicitHeight + 40 + (page.model && page.model.hasItems ? 20 : 40)

                Column {
                    id: column
                    x: list.columnX
                    y: 40
                    width: list.columnWidth
                    spacing: 20

                    PageHeader {
                        width: parent.width
                        title: "Transcribe"
                        subtitle: "Voice messages and videos, as text."
                    }
                    FeatureIntro {
                        objectName: "transcribeIntro"
                        width: parent.width
                        kind: "transcribe"
                        ownTry: true
                        onTryRequested: page.model.chooseFiles()
                    }
                    TranscribeDropCard {
                        width: parent.width
                        targeted: page.dropTargeted
                        onChooseFiles: page.model.chooseFiles()
                    }
                    CardBackground {
                        objectName: "openerOffer"
                        visible: !!(page.model && page.model.offerDefault)
                        width: parent.width
                        padding: 16
                        height: offerRow.implicitHeight + 32
                        Row {
                            id: offerRow
                            width: parent.width
                            spacing: 12
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "waveform.circle.fill"
                                size: 26
                                color: Tokens.primary
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                width: offerRow.width - 26 - makeDefault.width - closeOffer.width
                                    - 8 - 4 * offerRow.spacing
                                spacing: 2
                                Text {
                                    width: parent.width
                                    text: "Open voice note files with Lumavert"
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font: Typography.sized(14, Font.DemiBold)
                                    color: Tokens.ink
                                }
                                Text {
                                    width: parent.width
                                    text: "Voice notes from Telegram, WhatsApp Web and others are .ogg or .opus files. Double-click one in your file manager and Lumavert reads it, translates it or helps you reply. You can undo this in Settings."
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font: Typography.sized(12, Font.Normal)
                                    color: Tokens.ink2
                                }
                            }
                            Item { width: 8; height: 1 }
                            FilledButton {
                                id: makeDefault
                                objectName: "makeDefault"
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Make Lumavert the default"
                                onClicked: page.model.makeDefaultOpener()
                            }
                            Item {
                                id: closeOffer
                                objectName: "dismissOffer"
                                anchors.verticalCenter: parent.verticalCenter
                                width: 20
                                height: 20
                                Accessible.role: Accessible.Button
                                Accessible.name: "Not now"
                                Accessible.onPressAction: page.model.dismissDefaultOffer()
                                activeFocusOnTab: true
                                Keys.onSpacePressed: page.model.dismissDefaultOffer()
                                Keys.onReturnPressed: page.model.dismissDefaultOffer()
                                FocusMark {}
                                Icon {
                                    anchors.centerIn: parent
                                    name: "xmark"
                                    size: 12
                                    color: Tokens.ink3
                                }
                                MouseArea {
                                    id: closeMouse
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: page.model.dismissDefaultOffer()
                                }
                                ShellToolTip {
                                    shown: closeMouse.containsMouse
                                    text: "Not now"
                                }
                            }
                        }
                    }
                    Text {
                        objectName: "noItems"
                        visible: !(page.model && page.model.hasItems)
                        width: parent.width
                        text: "Your transcriptions will be listed here, newest first. Translations, summaries and replies are kept with each one."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Typography.sized(14, Font.Normal)
                        color: Tokens.ink2
                    }
                    Column {
                        objectName: "toolbar"
                        visible: !!(page.model && page.model.hasItems)
                        width: parent.width
                        spacing: 8
                        Row {
                            id: searchRow
                            width: parent.width
                            spacing: 8
                            Rectangle {
                                objectName: "searchBox"
                                width: searchRow.width - selectButton.width - moreButton.width
                                    - 2 * searchRow.spacing
                                height: 34
                                radius: 10
                                color: Tokens.surface
                                border.width: 0.5
                                border.color: Tokens.hairline
                                Icon {
                                    id: glass
                                    x: 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "magnifyingglass"
                                    size: 14
                                    color: Tokens.ink3
                                }
                                TextInput {
                                    id: searchField
                                    objectName: "searchField"
                                    anchors.left: glass.right
                                    anchors.leftMargin: 8
                                    anchors.right: parent.right
                                    anchors.rightMargin: 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    font: Typography.sized(14, Font.Normal)
                                    color: Tokens.ink
                                    clip: true
                                    selectByMouse: true
                                    Accessible.role: Accessible.EditableText
                                    activeFocusOnTab: true
                                    Accessible.name: "Search transcriptions"
                                    text: page.model ? page.model.search : ""
                                    onTextEdited: page.model.search = text
                                    Text {
                                        anchors.fill: parent
                                        visible: searchField.text === ""
                                        text: "Search transcriptions"
                                        textFormat: Text.PlainText
                                        font: searchField.font
                                        color: Tokens.ink3
                                        verticalAlignment: Text.AlignVCenter
                                    }
                                }
                            }
                            QuietButton {
                                id: selectButton
                                objectName: "selectButton"
                                controlSize: "large"
                                text: page.model && page.model.selecting ? "Done" : "Select"
                                onClicked: page.model.toggleSelecting()
                            }
                            QuietButton {
                                id: moreButton
                                objectName: "moreButton"
                                controlSize: "large"
                                width: height
                                text: ""
                                Accessible.name: "More"
                                onClicked: moreMenu.popup(moreButton, 0, moreButton.height)
                                Icon {
                                    anchors.centerIn: parent
                                    name: "ellipsis"
                                    size: 14
                                    color: Tokens.ink2
                                }
                                ShellToolTip {
                                    shown: moreButton.hovered && !moreMenu.visible
                                    text: "More"
                                }
                                ShellMenu {
                                    id: moreMenu
                                    objectName: "moreMenu"
                                    ShellMenuItem {
                                        objectName: "keepAudioItem"
                                        markable: true
                                        marked: !!(page.model && page.model.keepAudio)
                                        text: "Keep the audio after transcribing"
                                        onTriggered: page.model.setKeepAudio(!page.model.keepAudio)
                                    }
                                    Controls.MenuSeparator {}
                                    ShellMenuItem {
                                        objectName: "deleteAllItem"
                                        text: "Delete All…"
                                        onTriggered: deleteAllDialog.open()
                                    }
                                }
                            }
                        }
                        Row {
                            objectName: "filterRow"
                            spacing: 6
                            Repeater {
                                model: page.model ? page.model.filters : []
                                FilterChip {
                                    required property string modelData
                                    title: modelData
                                    on: !!(page.model && page.model.filter === modelData)
                                    onClicked: page.model.chooseFilter(modelData)
                                }
                            }
                        }
                    }
                    Item {
                        objectName: "selectionBar"
                        visible: !!(page.model && page.model.hasItems && page.model.selecting)
                        width: parent.width
                        height: 20
                        Text {
                            objectName: "selectAll"
                            anchors.verticalCenter: parent.verticalCenter
                            text: page.model ? page.model.selectAllTitle : ""
                            textFormat: Text.PlainText
                            font: Typography.sized(12, Font.Normal)
                            color: Tokens.primary
                            Accessible.role: Accessible.Button
                            Accessible.name: text
                            Accessible.onPressAction: page.model.selectAllOrNone()
                            activeFocusOnTab: true
                            Keys.onSpacePressed: page.model.selectAllOrNone()
                            Keys.onReturnPressed: page.model.selectAllOrNone()
                            FocusMark {}
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: page.model.selectAllOrNone()
                            }
                        }
                        Row {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            Text {
                                objectName: "selectedCount"
                                text: page.model ? page.model.selectedText : ""
                                textFormat: Text.PlainText
                                font: Typography.sized(12, Font.Normal)
                                color: Tokens.ink2
                            }
                            Text {
                                id: deleteSelected
                                objectName: "deleteSelected"
                                readonly property bool usable: !!(page.model && page.model.selectedCount > 0)
                                text: "Delete"
                                textFormat: Text.PlainText
                                font: Typography.sized(12, Font.Normal)
                                color: usable ? page.red : Tokens.ink3
                                Accessible.role: Accessible.Button
                                Accessible.name: text
                                Accessible.onPressAction: if (usable) deleteSelectedDialog.open()
                                activeFocusOnTab: true
                                Keys.onSpacePressed: if (usable) deleteSelectedDialog.open()
                                Keys.onReturnPressed: if (usable) deleteSelectedDialog.open()
                                FocusMark {}
                                MouseArea {
                                    anchors.fill: parent
                                    enabled: deleteSelected.usable
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: deleteSelectedDialog.open()
                                }
                            }
                        }
                    }
                    CardBackground {
                        objectName: "emptyList"
                        visible: !!(page.model && page.model.hasItems && page.model.visibleCount === 0)
                        width: parent.width
                        padding: 16
                        height: emptyText.implicitHeight + 32
                        Text {
                            id: emptyText
                            width: parent.width
                            text: page.model ? page.model.emptyText : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Typography.sized(14, Font.Normal)
                            color: Tokens.ink2
                        }
                    }
                }
            }

            delegate: TranscriptionRow {
                x: list.columnX
                width: list.columnWidth
                selecting: !!(page.model && page.model.selecting)
                last: index === list.count - 1
                onActivated: page.model.activate(key)
            }

            footer: Item {
                width: list.width
                height: page.model && page.model.hasItems ? 72 + 40 : 40
            }
        }

        DropArea {
            id: drops
            objectName: "dropArea"
            anchors.fill: parent
            onEntered: function(drag) { drag.accepted = drag.hasUrls }
            onDropped: function(drop) {
                if (drop.hasUrls)
                    page.model.dropUrls(drop.urls)
                drop.accept(Qt.CopyAction)
            }
        }

        // The last rows fade out under the ask field.
        Rectangle {
            visible: !!(page.model && page.model.hasItems)
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 96
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(Tokens.canvas.r, Tokens.canvas.g, Tokens.canvas.b, 0) }
                GradientStop { position: 1; color: Tokens.canvas }
            }
        }
        MeetingsAskPill {
            objectName: "askPill"
            visible: !!(page.model && page.model.hasItems)
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 18
            width: Math.min(600, parent.width - 80)
            hints: page.model ? page.model.askHints : []
            onSubmitted: function(question) { return page.model.ask(question) }
        }
    }

    TranscribeConfirm {
        id: deleteSelectedDialog
        objectName: "deleteSelectedDialog"
        title: page.model ? page.model.deleteSelectedTitle : ""
        message: "Their text, translations and Lumavert's copy of the audio are removed from this computer. Your original files aren't touched."
        confirm: "Delete"
        onConfirmed: page.model.deleteSelected()
    }
    TranscribeConfirm {
        id: deleteAllDialog
        objectName: "deleteAllDialog"
        title: page.model ? page.model.deleteAllTitle : ""
        message: "Everything on this page is removed from this computer. Your original files aren't touched. This can't be undone."
        confirm: "Delete All"
        onConfirmed: page.model.deleteAll()
    }
    TranscribeConfirm {
        id: purgeDialog
        objectName: "purgeDialog"
        title: "Also delete the audio from your transcriptions?"
        message: "New transcriptions won't keep audio. Lumavert can also remove its copy from the ones you have now; the text stays, and your original files aren't touched."
        confirm: "Delete Audio"
        cancel: "Not Now"
        onConfirmed: page.model.purgeKeptAudio()
        onCancelled: page.model.cancelPurge()
        readonly property bool asked: !!(page.model && page.model.confirmPurge)
        onAskedChanged: if (asked) open()
    }
}
