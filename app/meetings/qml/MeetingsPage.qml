import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQml.Models
import Lumavert.Ui
import Lumavert.App

// The meetings section of the main window: the library of past meetings with its header,
// cards and search, and the ask field over its bottom edge; or, while one is open, that
// meeting's detail page in the same place.
Item {
    id: page

    // MeetingsPageModel.
    property var model
    // The bar that plays the open meeting, as { source } of a component with a `player`
    // property; none: no bar.
    property var playerBar: null

    // A right-to-left application (its language, or -reverse) reads the page from the right.
    LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
    LayoutMirroring.childrenInherit: true

    Component.onCompleted: if (model) model.pageShown()

    Rectangle {
        anchors.fill: parent
        color: Tokens.canvas
    }

    Loader {
        id: detailLoader
        objectName: "detailLoader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: playerFoot.top
        active: !!(page.model && page.model.detail)
        sourceComponent: MeetingDetailPage {
            detail: page.model.detail
            onBack: page.model.back()
        }
    }

    // The open meeting's player under its page.
    Rectangle {
        id: playerFoot
        objectName: "playerFoot"
        readonly property bool shown: detailLoader.active && !!page.playerBar && !!page.model.player
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: shown ? barLoader.height + 24 : 0
        visible: shown
        color: Tokens.canvas
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            height: 1
            color: Tokens.hairline
        }
        Loader {
            id: barLoader
            objectName: "meetingPlayerBar"
            x: 40
            y: 12
            width: parent.width - 80
            active: playerFoot.shown
            source: page.playerBar ? page.playerBar.source : ""
            onLoaded: item.player = Qt.binding(() => page.model ? page.model.player : null)
        }
    }

    Item {
        id: library
        objectName: "library"
        anchors.fill: parent
        visible: !detailLoader.active

        // One list for the whole page, so that only the rows in view are built; header,
        // cards and search are its header.
        ListView {
            id: list
            objectName: "meetingList"
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // No current row: the list would hand it the focus whenever the search's rows
            // change, taking the typing out of the search field in its header.
            currentIndex: -1
            highlightFollowsCurrentItem: false
            Controls.ScrollBar.vertical: Controls.ScrollBar {}
            readonly property real columnWidth: Math.min(720, width - 80)
            readonly property real columnX: Math.max(40, (width - columnWidth) / 2)
            model: page.model ? page.model.rows : null

            // The header grows and shrinks as its cards show and go, which moves the list's
            // origin and not its position: a page that was at its top is put back there.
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
                height: column.implicitHeight + 40 + 16

                Column {
                    id: column
                    x: list.columnX
                    y: 40
                    width: list.columnWidth
                    spacing: 24

                    MeetingsHeader {
                        width: parent.width
                        model: page.model
                    }
                    WelcomeCard {
                        width: parent.width
                        model: page.model
                    }
                    RecorderCard {
                        width: parent.width
                        model: page.model
                        visible: !!(page.model && page.model.recording)
                    }
                    TodayCard {
                        width: parent.width
                        today: page.model ? page.model.todayCard : null
                        onTakeNotes: page.model.startRecording()
                    }
                    SetupCard {
                        width: parent.width
                        setup: page.model ? page.model.setupCard : null
                    }
                    Row {
                        objectName: "lastError"
                        visible: !!(page.model && page.model.lastError !== "")
                        spacing: 6
                        Icon {
                            name: "exclamationmark.triangle.fill"
                            size: 12
                            color: Tokens.warning
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: page.model ? page.model.lastError : ""
                            textFormat: Text.PlainText
                            font: Typography.sized(12, Font.Normal)
                            color: Tokens.warning
                        }
                    }
                    Row {
                        id: searchRow
                        width: parent.width
                        spacing: 12
                        Text {
                            objectName: "emptyLibrary"
                            // Not while the library is still being read: it may hold meetings.
                            visible: !(page.model && (page.model.loading || page.model.hasMeetings))
                            width: searchRow.width - importButton.width - searchRow.spacing
                            height: 34
                            text: "Your meetings will show up here."
                            textFormat: Text.PlainText
                            verticalAlignment: Text.AlignVCenter
                            font: Typography.sized(14, Font.Normal)
                            color: Tokens.ink2
                        }
                        Rectangle {
                            objectName: "searchBox"
                            visible: !!(page.model && page.model.hasMeetings)
                            width: searchRow.width - importButton.width - searchRow.spacing
                            height: 34
                            radius: 10
                            color: Tokens.surface
                            border.width: 0.5
                            border.color: Tokens.hairline
                            Icon {
                                id: glass
                                anchors.left: parent.left
                                anchors.leftMargin: 12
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
                                Accessible.name: "Search titles, notes and transcripts"
                                text: page.model ? page.model.query : ""
                                onTextEdited: page.model.query = text
                                Text {
                                    anchors.fill: parent
                                    visible: searchField.text === ""
                                    text: "Search titles, notes and transcripts"
                                    textFormat: Text.PlainText
                                    font: searchField.font
                                    color: Tokens.ink3
                                    verticalAlignment: Text.AlignVCenter
                                }
                            }
                        }
                        QuietButton {
                            id: importButton
                            objectName: "importButton"
                            controlSize: "large"
                            text: "Import"
                            onClicked: importMenu.popup(importButton, 0, importButton.height)
                            ShellToolTip {
                                shown: importButton.hovered && !importMenu.visible
                                text: "Bring in meetings from Granola or Otter. Read on this computer."
                            }
                            ShellMenu {
                                id: importMenu
                                ShellMenuItem {
                                    text: "Granola export (CSV)…"
                                    onTriggered: page.model.importGranola()
                                }
                                ShellMenuItem {
                                    text: "Otter or another transcript (TXT, SRT, VTT)…"
                                    onTriggered: page.model.importTranscripts()
                                }
                            }
                        }
                    }
                    Flickable {
                        objectName: "chipRow"
                        visible: !!(page.model && page.model.hasMeetings && page.model.showsChips)
                        width: parent.width
                        height: 28
                        contentWidth: chipLine.implicitWidth
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true
                        Row {
                            id: chipLine
                            spacing: 6
                            Repeater {
                                model: page.model ? page.model.chips : null
                                FilterChip {
                                    required property var model
                                    title: model.title
                                    symbol: model.symbol
                                    on: model.on
                                    onClicked: page.model.selectChip(model.key)
                                }
                            }
                        }
                    }
                    Row {
                        objectName: "importedLabel"
                        visible: !!(page.model && page.model.imported !== "")
                        spacing: 6
                        Icon {
                            name: page.model && page.model.importFailed
                                ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
                            size: 12
                            color: page.model && page.model.importFailed ? Tokens.warning : Tokens.ink2
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: page.model ? page.model.imported : ""
                            textFormat: Text.PlainText
                            // Told to a screen reader too: the import ended with this sentence.
                            Accessible.role: Accessible.AlertMessage
                            Accessible.name: text
                            font: Typography.sized(12, Font.Normal)
                            color: Tokens.ink2
                        }
                    }
                    Text {
                        objectName: "dropNotice"
                        visible: !!(page.model && page.model.dropNotice !== "")
                        width: parent.width
                        text: page.model ? page.model.dropNotice : ""
                        textFormat: Text.PlainText
                        // Told to a screen reader as well: the drop is over and some of it failed.
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: text
                        wrapMode: Text.Wrap
                        font: Typography.sized(12, Font.Normal)
                        color: Tokens.warning
                    }
                    CardBackground {
                        objectName: "emptyList"
                        visible: !!(list.count === 0 && page.model && page.model.hasMeetings)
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

            delegate: MeetingRow {
                x: list.columnX
                width: list.columnWidth
                onOpenRequested: page.model.open(key)
                onMenuRequested: rowMenu.openFor(key, this)
            }

            footer: Item {
                width: list.width
                height: 72 + 40
            }
        }

        // Where the tour finds the card of meeting rows: row 0 lies at the content's origin.
        TourAnchorReporter {
            objectName: "libraryAnchor"
            anchor: "meetingsLibrary"
            visible: list.count > 0
            x: list.columnX
            y: -list.contentY
            width: list.columnWidth
            height: list.count * 60
        }

        // The last rows fade out under the ask field.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 96
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(Tokens.canvas.r, Tokens.canvas.g, Tokens.canvas.b, 0) }
                GradientStop { position: 1; color: Tokens.canvas }
            }
        }

        ShellMenu {
            id: rowMenu
            objectName: "rowMenu"
            property string meetingId
            property string folder
            property var targets: []

            function openFor(id, row) {
                meetingId = id
                folder = page.model.folderOf(id)
                targets = page.model.moveTargets(id)
                popup(row, row.width / 2, row.height / 2)
            }

            ShellMenu {
                id: moveMenu
                title: "Move to folder"
                Instantiator {
                    model: rowMenu.targets
                    delegate: ShellMenuItem {
                        required property string modelData
                        text: modelData
                        onTriggered: page.model.moveToFolder(rowMenu.meetingId, modelData)
                    }
                    onObjectAdded: function(index, object) { moveMenu.insertItem(index, object) }
                    onObjectRemoved: function(index, object) { moveMenu.removeItem(object) }
                }
                Controls.MenuSeparator {
                    visible: !!(page.model && page.model.folders.length > 0)
                    height: visible ? implicitHeight : 0
                }
                ShellMenuItem {
                    objectName: "newFolderItem"
                    text: "New folder…"
                    onTriggered: page.model.startNaming(rowMenu.meetingId)
                }
            }
            ShellMenuItem {
                objectName: "takeOutItem"
                visible: rowMenu.folder !== ""
                height: visible ? implicitHeight : 0
                text: "Take out of “" + rowMenu.folder + "”"
                onTriggered: page.model.takeOutOfFolder(rowMenu.meetingId)
            }
        }

        NewFolderSheet {
            model: page.model
        }

        DropArea {
            id: drops
            objectName: "dropArea"
            anchors.fill: parent
            onEntered: function(drag) {
                drag.accepted = drag.hasUrls || drops.mediaFormat(drag.formats) !== ""
            }
            onDropped: function(drop) {
                if (drop.hasUrls) {
                    page.model.dropUrls(drop.urls)
                } else {
                    const format = drops.mediaFormat(drop.formats)
                    if (format === "")
                        return
                    page.model.dropData(drop.getDataAsArrayBuffer(format), format, "")
                }
                drop.accept(Qt.CopyAction)
            }
            function mediaFormat(formats) {
                for (let i = 0; i < formats.length; ++i) {
                    if (formats[i].startsWith("audio/") || formats[i].startsWith("video/"))
                        return formats[i]
                }
                return ""
            }
            Rectangle {
                objectName: "dropHighlight"
                anchors.fill: parent
                anchors.margins: 8
                visible: drops.containsDrag
                color: "transparent"
                radius: 14
                border.width: 2
                border.color: Tokens.primary
            }
        }

        MeetingsAskPill {
            id: askPill
            objectName: "askPill"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 18
            width: Math.min(600, parent.width - 80)
            hints: page.model ? page.model.askHints : ["Ask across your meetings…"]
            onSubmitted: function(question) { return page.model.ask(question) }
        }
        TourAnchorReporter {
            anchor: "meetingsAsk"
            x: askPill.x
            y: askPill.y
            width: askPill.width
            height: askPill.height
        }
    }
}
