import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Templates as T
import Lumavert.Ui
import Lumavert.App

// One meeting: back button, editable title and date line with the share and More menus, the
// speakers, the status (progress, failure with "Try again", missing call audio), the
// Summary, Transcript and My notes tabs, and the ask bar at the bottom.
Item {
    id: page

    // MeetingDetailModel.
    property var detail
    // The page the back button returns to.
    property string backTitle: "Meetings"
    // Set by the page that shows an import: its finished look is on screen, and it has just
    // finished here, so its notes arrive section by section.
    property bool finishedShown: true
    property bool arriving: false
    readonly property bool askOpen: !!(detail && detail.ask && detail.ask.open)
    // An import is asked about once its finished look shows.
    readonly property bool canAsk: !!(detail && detail.canAsk) && finishedShown
    // The band at the bottom the closed ask bar floats in, with a gap above it.
    readonly property real askBand: askBar.restingHeight + askBar.anchors.bottomMargin + 12
    readonly property bool showsCloseHint: !!(detail && detail.longImport) && !finishedShown
    signal back()

    objectName: "meetingDetail"

    Component.onDestruction: if (detail) detail.flushNotes()

    Connections {
        target: page.detail
        function onScrollToLine(index) {
            Qt.callLater(function() { transcriptTab.showLine(index) })
        }
    }

    Flickable {
        id: scroller
        objectName: "detailScroller"
        anchors.fill: parent
        // The page ends above the closed ask bar, so no line of the notes is ever under it.
        anchors.bottomMargin: page.canAsk ? page.askBand : 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: column.implicitHeight + 80
        Controls.ScrollBar.vertical: Controls.ScrollBar {}

        Column {
            id: column
            x: Math.max(40, (scroller.width - width) / 2)
            y: 40
            width: Math.min(720, scroller.width - 80)
            spacing: 20

            Item {
                objectName: "backButton"
                anchors.left: parent.left
                width: backRow.implicitWidth
                height: backRow.implicitHeight
                Accessible.role: Accessible.Button
                Accessible.name: page.backTitle
                Accessible.onPressAction: page.back()
                activeFocusOnTab: true
                Keys.onSpacePressed: page.back()
                Keys.onReturnPressed: page.back()
                FocusMark {}
                Row {
                    id: backRow
                    spacing: 4
                    Icon {
                        objectName: "backChevron"
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.left"
                        // Points back along the reading direction.
                        mirror: LayoutMirroring.enabled
                        size: 14
                        color: Tokens.ink2
                    }
                    Text {
                        objectName: "backTitle"
                        text: page.backTitle
                        textFormat: Text.PlainText
                        font: Typography.sized(14, Font.Normal)
                        color: Tokens.ink2
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: page.back()
                }
            }

            Item {
                width: parent.width
                height: Math.max(headerColumn.implicitHeight, actions.height)
                Column {
                    id: headerColumn
                    anchors.left: parent.left
                    width: parent.width - actions.width - 12
                    spacing: 4
                    EditableTitle {
                        width: parent.width
                        title: page.detail ? page.detail.pageTitle : ""
                        onRenamed: function(title) { page.detail.rename(title) }
                    }
                    Text {
                        objectName: "metaLine"
                        width: parent.width
                        text: page.detail ? page.detail.metaLine : ""
                        textFormat: Text.PlainText
                        // The leading edge, which a mirrored layout turns to the right.
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        font: Typography.sized(14, Font.Normal)
                        color: Tokens.ink2
                    }
                }
                Row {
                    id: actions
                    anchors.right: parent.right
                    spacing: 4
                    HeaderMenuButton {
                        objectName: "shareButton"
                        visible: !!(page.detail && page.detail.canShare)
                        symbol: page.detail && page.detail.notesCopied ? "checkmark" : "square.and.arrow.up"
                        label: page.detail && page.detail.notesCopied ? "Copied" : "Share"
                        onOpened: shareMenu.popup(this, 0, height)
                        ShellMenu {
                            id: shareMenu
                            objectName: "shareMenu"
                            ShellMenuItem {
                                text: "Copy Notes"
                                onTriggered: page.detail.copyNotes()
                            }
                            Controls.MenuSeparator {}
                            ShellMenu {
                                id: exportMenu
                                objectName: "exportMenu"
                                title: "Export a Copy"
                                Instantiator {
                                    model: page.detail ? page.detail.shareFormats : []
                                    delegate: ShellMenuItem {
                                        required property var modelData
                                        // Subtitles are set apart from the four note formats.
                                        property Item line: null
                                        text: modelData.title
                                        onTriggered: page.detail.exportNotes(modelData.format)
                                    }
                                    onObjectAdded: function(index, object) {
                                        let at = index
                                        if (object.modelData.format === "subtitles") {
                                            object.line = formatSeparator.createObject(null)
                                            exportMenu.insertItem(at++, object.line)
                                        }
                                        exportMenu.insertItem(at, object)
                                    }
                                    onObjectRemoved: function(index, object) {
                                        if (object.line) {
                                            exportMenu.removeItem(object.line)
                                            object.line.destroy()
                                        }
                                        exportMenu.removeItem(object)
                                    }
                                }
                            }
                            Controls.MenuSeparator {}
                            ShellMenuItem {
                                objectName: "shareByMail"
                                text: "Email…"
                                onTriggered: page.detail.shareByMail()
                            }
                        }
                        Component {
                            id: formatSeparator
                            Controls.MenuSeparator {}
                        }
                    }
                    HeaderMenuButton {
                        objectName: "moreButton"
                        symbol: "ellipsis.circle"
                        label: "More"
                        onOpened: moreMenu.popup(this, 0, height)
                        ShellMenu {
                            id: moreMenu
                            objectName: "moreMenu"
                            Instantiator {
                                model: page.detail ? page.detail.moreMenu : []
                                delegate: MoreMenuItem {
                                    onChosen: function(action) { page.runAction(action) }
                                }
                                onObjectAdded: function(index, object) { moreMenu.insertItem(index, object) }
                                onObjectRemoved: function(index, object) { moreMenu.removeItem(object) }
                            }
                        }
                    }
                }
            }

            SpeakersLine {
                objectName: "speakersLine"
                width: parent.width
                visible: !!(page.detail && page.detail.speakersReady && !page.detail.showsNamesCard)
                detail: page.detail
                onNameRequested: page.detail.editNames()
            }

            SpeakerNamesCardView {
                objectName: "namesCard"
                width: parent.width
                visible: !!(page.detail && page.detail.showsNamesCard && page.detail.namesCard)
                card: page.detail ? page.detail.namesCard : null
            }

            Item {
                objectName: "callAudioNotice"
                visible: !!(page.detail && page.detail.callAudioMissing
                    && (page.detail.status === "ready" || page.detail.status === "recording"))
                width: parent.width
                height: visible ? notice.implicitHeight : 0
                Row {
                    id: notice
                    width: parent.width
                    spacing: 6
                    Icon {
                        name: "speaker.slash"
                        size: 12
                        color: Tokens.ink2
                    }
                    Text {
                        width: parent.width - 18
                        text: "Only your side was recorded. The call's sound wasn't heard. Check your sound output ›"
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Typography.sized(12, Font.Normal)
                        color: Tokens.ink2
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: page.detail.openSoundSettings()
                }
            }

            CardBackground {
                objectName: "progressCard"
                visible: !!(page.detail && page.detail.showsProgress)
                width: parent.width
                height: visible ? 56 : 0
                padding: 16
                Row {
                    spacing: 12
                    anchors.verticalCenter: parent.verticalCenter
                    ThinkingDots {
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: page.detail ? page.detail.statusLine : ""
                        textFormat: Text.PlainText
                        font: Typography.sized(14, Font.Normal)
                        color: Tokens.ink2
                    }
                }
            }

            CardBackground {
                objectName: "failureCard"
                visible: !!(page.detail && page.detail.status === "failed")
                width: parent.width
                height: visible ? Math.max(66, failureText.implicitHeight + 32) : 0
                padding: 16
                Item {
                    width: parent.width
                    height: parent.height
                    Icon {
                        id: failureIcon
                        anchors.verticalCenter: parent.verticalCenter
                        name: "exclamationmark.circle.fill"
                        size: 16
                        color: Tokens.warning
                    }
                    Text {
                        id: failureText
                        objectName: "failureText"
                        // Read out beside its button, so a screen reader says why it failed.
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        anchors.left: failureIcon.right
                        anchors.leftMargin: 12
                        anchors.right: retry.left
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.detail ? page.detail.failure : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Typography.sized(14, Font.Normal)
                        color: Tokens.ink
                    }
                    FilledButton {
                        id: retry
                        objectName: "tryAgain"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Try again"
                        onClicked: page.detail.tryAgain()
                    }
                }
            }

            Column {
                objectName: "tabs"
                visible: !!(page.detail && page.detail.showsTabs)
                width: parent.width
                spacing: 16

                Row {
                    id: picker
                    objectName: "tabPicker"
                    opacity: pickerRise.look
                    transform: pickerRise.shift
                    anchors.left: parent.left
                    spacing: 2
                    Repeater {
                        model: ["Summary", "Transcript", "My notes"]
                        Rectangle {
                            required property string modelData
                            readonly property bool chosen: page.detail && page.detail.tab === modelData
                            objectName: "tab-" + modelData
                            width: tabLabel.implicitWidth + 28
                            height: 28
                            radius: 7
                            color: chosen ? Tokens.surface : Tokens.group
                            border.width: chosen ? 0.5 : 0
                            border.color: Tokens.hairline
                            Accessible.role: Accessible.PageTab
                            Accessible.name: modelData
                            Accessible.onPressAction: page.detail.tab = modelData
                            activeFocusOnTab: true
                            Keys.onSpacePressed: page.detail.tab = modelData
                            Keys.onReturnPressed: page.detail.tab = modelData
                            FocusMark {}
                            Text {
                                id: tabLabel
                                anchors.centerIn: parent
                                text: parent.modelData
                                textFormat: Text.PlainText
                                font: Typography.sized(13, parent.chosen ? Font.DemiBold : Font.Normal)
                                color: parent.chosen ? Tokens.ink : Tokens.ink2
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: page.detail.tab = parent.modelData
                            }
                        }
                    }
                }
                SectionRise {
                    id: pickerRise
                    target: picker
                    staggered: page.arriving
                }
                OverviewTab {
                    width: parent.width
                    visible: !!(page.detail && page.detail.tab === "Summary")
                    detail: page.detail
                    staggered: page.arriving
                }
                TranscriptTab {
                    id: transcriptTab
                    width: parent.width
                    visible: !!(page.detail && page.detail.tab === "Transcript")
                    detail: page.detail
                    flickable: scroller
                }
                MyNotesTab {
                    width: parent.width
                    visible: !!(page.detail && page.detail.tab === "My notes")
                    detail: page.detail
                }
            }
        }
    }

    function runAction(action) {
        if (action === "delete")
            deleteDialog.open()
        else if (action === "rewrite")
            detail.rewriteNotes("")
        else if (action === "showOriginal")
            detail.showOriginal()
        else if (action === "saveAudio")
            detail.saveAudio()
        else if (action === "deleteAudio")
            deleteAudioDialog.open()
    }

    // A question with one destructive answer; Cancel closes it and does nothing else.
    component ConfirmDialog: Controls.Dialog {
        id: confirm
        property string question
        property string message
        property string answer
        signal answered()
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 24
        background: Rectangle {
            color: Tokens.canvas
            radius: 12
            border.width: 0.5
            border.color: Tokens.hairline
        }
        contentItem: Column {
            spacing: 12
            width: 360
            Text {
                text: confirm.question
                textFormat: Text.PlainText
                font: Typography.sized(15, Font.DemiBold)
                color: Tokens.ink
            }
            Text {
                width: parent.width
                text: confirm.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Typography.sized(13, Font.Normal)
                color: Tokens.ink2
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                QuietButton {
                    text: "Cancel"
                    onClicked: confirm.close()
                }
                QuietButton {
                    objectName: "confirmButton"
                    destructive: true
                    text: confirm.answer
                    onClicked: {
                        confirm.close()
                        confirm.answered()
                    }
                }
            }
        }
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        question: "Delete this meeting?"
        message: page.detail ? page.detail.deleteMessage : ""
        answer: page.detail ? page.detail.deleteButton : ""
        onAnswered: page.detail.deleteMeeting()
    }

    ConfirmDialog {
        id: deleteAudioDialog
        objectName: "deleteAudioDialog"
        question: "Delete the audio?"
        message: "The notes and transcript stay. Your original file isn't touched."
        answer: "Delete Audio"
        onAnswered: page.detail.deleteAudio()
    }

    // Under the open ask panel: one click anywhere else closes it.
    Rectangle {
        objectName: "askDimming"
        anchors.fill: parent
        color: "black"
        opacity: page.askOpen ? (Tokens.dark ? 0.28 : 0.1) : 0
        visible: opacity > 0
        Behavior on opacity {
            enabled: !Theme.reduceMotion
            NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
        }
        MouseArea {
            anchors.fill: parent
            enabled: page.askOpen
            onClicked: page.detail.ask.open = false
        }
    }

    // The page's end fades out into the ask bar's band; it takes no clicks.
    Rectangle {
        objectName: "bottomFade"
        visible: page.canAsk
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: page.askBand + 16
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Qt.rgba(Tokens.canvas.r, Tokens.canvas.g, Tokens.canvas.b, 0)
            }
            GradientStop {
                position: 1
                color: Tokens.canvas
            }
        }
    }

    Row {
        id: closeHint
        objectName: "closeHint"
        readonly property real look: page.showsCloseHint ? 1 : 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 22
        spacing: 6
        opacity: look
        visible: opacity > 0
        transform: Translate { y: (1 - closeHint.opacity) * 12 }
        Behavior on opacity {
            enabled: !Theme.reduceMotion
            NumberAnimation {
                readonly property var curve: StageMotions.spring(0.5, 1.0)
                duration: curve.duration
                easing.type: curve.type
                easing.bezierCurve: curve.curve
            }
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "bell"
            size: 12
            color: Tokens.ink2
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "You can close this window. Lumavert lets you know when it's ready."
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Normal)
            color: Tokens.ink2
        }
    }

    // Over the page rather than in it: the lines under the pointer stay where they are while it
    // comes and goes.
    Item {
        objectName: "renameNotice"
        visible: !!(page.detail && page.detail.undoOffered)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: askBar.visible ? askBar.top : parent.bottom
        anchors.bottomMargin: 18
        width: noticeRow.implicitWidth + 32
        height: noticeRow.implicitHeight + 12
        Accessible.role: Accessible.AlertMessage
        Accessible.name: "Speaker renamed."
        GlassSurface {
            anchors.fill: parent
            glassStyle: "regular"
            radius: height / 2
        }
        Row {
            id: noticeRow
            anchors.centerIn: parent
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Speaker renamed."
                textFormat: Text.PlainText
                font: Typography.sized(13, Font.Normal)
                color: Tokens.ink
            }
            QuietButton {
                objectName: "undoRename"
                controlSize: "small"
                text: "Undo"
                onClicked: page.detail.revertRename()
            }
        }
    }

    MeetingAskBar {
        id: askBar
        objectName: "detailAskBar"
        // Rises from the bottom edge as it fades in.
        property real look: !!(page.detail && page.detail.ask) && page.canAsk ? 1 : 0
        opacity: look
        visible: look > 0
        transform: Translate { y: (1 - askBar.look) * (askBar.height + 18) }
        Behavior on look {
            enabled: !Theme.reduceMotion
            NumberAnimation {
                readonly property var curve: StageMotions.spring(0.8, 0.85)
                duration: curve.duration
                easing.type: curve.type
                easing.bezierCurve: curve.curve
            }
        }
        model: page.detail ? page.detail.ask : null
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 18
        width: Math.min(600, parent.width - 80)
        onJump: function(seconds) {
            page.detail.ask.open = false
            page.detail.jump(seconds)
        }
    }

    RenameSpeakerSheet {
        id: renameSheet
        objectName: "renameSheet"
        detail: page.detail
    }
}
