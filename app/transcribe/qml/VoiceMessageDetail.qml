import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Templates as T
import Lumavert.Ui
import Lumavert.Meetings

// One voice message: back button, title and facts with copy, export and the More menu; while
// it is transcribed its stage, after a failure the reason with "Try again"; once ready the
// player, the timed transcript, translate and summarize, and the summary, translations and
// replies saved with it.
Item {
    id: page

    // VoiceMessageDetailModel.
    property var detail
    readonly property bool ready: !!(detail && detail.ready)
    // The More menu as it stood when it was opened.
    property var moreItems: []

    objectName: "voiceMessageDetail"

    // Another item's page: nothing of the last one stays open or scrolled.
    onDetailChanged: {
        renameDialog.close()
        deleteConfirm.close()
        deleteAudioConfirm.close()
        exportMenu.close()
        moreMenu.close()
        translateMenu.close()
        scroller.contentY = 0
    }

    // A quiet button with a symbol before its title.
    component SymbolButton: QuietButton {
        id: symbolButton
        property string symbol
        property color tint: labelColor
        contentItem: Row {
            spacing: 5
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: symbolButton.symbol
                size: 13
                color: symbolButton.enabled ? symbolButton.tint : Tokens.ink3
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: symbolButton.text
                textFormat: Text.PlainText
                font: symbolButton.font
                color: symbolButton.enabled ? symbolButton.tint : Tokens.ink3
            }
        }
    }

    // The body of a section or reply: selectable, laid out from the right when mostly
    // right-to-left.
    component SectionText: TextEdit {
        property bool rightToLeft: false
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        activeFocusOnPress: false
        wrapMode: TextEdit.Wrap
        font: Typography.sized(14, Font.Normal)
        color: Tokens.ink
        selectionColor: Tokens.selection
        selectedTextColor: Tokens.ink
        horizontalAlignment: rightToLeft ? TextEdit.AlignRight : TextEdit.AlignLeft
    }

    component CopyIcon: PlainButton {
        property string copied
        objectName: "copyIcon"
        symbol: "doc.on.doc"
        symbolColor: Tokens.ink2
        tip: "Copy"
        onClicked: page.detail.copyToPasteboard(copied)
    }

    // A titled text in a card: the summary or one translation.
    component TextSection: Column {
        id: section
        property string label
        property string body
        property bool rightToLeft: false
        property bool removable: false
        signal removeRequested()

        spacing: 8

        Row {
            spacing: 8
            SectionLabel {
                objectName: "sectionLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: implicitWidth
                text: section.label
            }
            CopyIcon {
                anchors.verticalCenter: parent.verticalCenter
                copied: section.body
            }
            PlainButton {
                objectName: "removeTranslation"
                anchors.verticalCenter: parent.verticalCenter
                visible: section.removable
                symbol: "trash"
                symbolColor: Tokens.ink3
                tip: "Remove this translation"
                onClicked: section.removeRequested()
            }
        }
        CardBackground {
            width: section.width
            padding: 16
            implicitHeight: sectionText.implicitHeight + 2 * padding
            SectionText {
                id: sectionText
                objectName: "sectionText"
                width: parent.width
                text: section.body
                rightToLeft: section.rightToLeft
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "detailScroller"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: column.implicitHeight + 80
        Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }

        Column {
            id: column
            x: Math.max(40, (scroller.width - width) / 2)
            y: 40
            width: Math.min(720, scroller.width - 80)
            spacing: 20

            Item {
                objectName: "backButton"
                width: backRow.implicitWidth
                height: backRow.implicitHeight
                Accessible.role: Accessible.Button
                Accessible.name: "Transcribe"
                Accessible.onPressAction: page.detail.back()
                activeFocusOnTab: true
                Keys.onSpacePressed: page.detail.back()
                Keys.onReturnPressed: page.detail.back()
                FocusMark {}
                Row {
                    id: backRow
                    spacing: 4
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.left"
                        size: 14
                        color: Tokens.ink2
                    }
                    Text {
                        objectName: "backTitle"
                        text: "Transcribe"
                        textFormat: Text.PlainText
                        font: Typography.sized(14, Font.Normal)
                        color: Tokens.ink2
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: page.detail.back()
                }
            }

            Item {
                width: parent.width
                height: Math.max(header.implicitHeight, actions.height)
                PageHeader {
                    id: header
                    width: parent.width - actions.width - 16
                    title: page.detail ? page.detail.title : ""
                    subtitle: page.detail ? page.detail.metaLine : ""
                    singleLine: true
                }
                Row {
                    id: actions
                    anchors.right: parent.right
                    spacing: 8
                    SymbolButton {
                        objectName: "copyButton"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: page.ready
                        text: page.detail ? page.detail.copyTitle : ""
                        symbol: page.detail ? page.detail.copySymbol : "doc.on.doc"
                        onClicked: page.detail.copyText()
                    }
                    SymbolButton {
                        objectName: "exportButton"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: page.ready
                        text: "Export"
                        symbol: "square.and.arrow.down"
                        onClicked: exportMenu.popup(this, 0, height)
                        Accessible.role: Accessible.ButtonMenu
                        Accessible.onPressAction: exportMenu.popup(this, 0, height)
                        ShellMenu {
                            id: exportMenu
                            objectName: "exportMenu"
                            Instantiator {
                                model: page.detail ? page.detail.exportFormats : []
                                delegate: ShellMenuItem {
                                    required property var modelData
                                    text: modelData.title
                                    onTriggered: page.detail.exportAs(modelData.format)
                                }
                                onObjectAdded: function(index, object) { exportMenu.insertItem(index, object) }
                                onObjectRemoved: function(index, object) { exportMenu.removeItem(object) }
                            }
                        }
                    }
                    HeaderMenuButton {
                        objectName: "moreButton"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "ellipsis.circle"
                        label: "More"
                        onOpened: {
                            page.moreItems = page.detail.moreMenu()
                            moreMenu.popup(this, 0, height)
                        }
                        ShellMenu {
                            id: moreMenu
                            objectName: "moreMenu"
                            Instantiator {
                                model: page.moreItems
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

            CardBackground {
                objectName: "progressCard"
                visible: !!(page.detail && (page.detail.status === "processing"
                    || page.detail.status === "recording"))
                width: parent.width
                padding: 16
                implicitHeight: progressRow.implicitHeight + 2 * padding
                Row {
                    id: progressRow
                    spacing: 12
                    ThinkingDots {
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "progressText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.detail ? page.detail.progressText : ""
                        textFormat: Text.PlainText
                        font: Typography.sized(14, Font.Normal)
                        color: Tokens.ink2
                    }
                }
            }

            CardBackground {
                objectName: "failureCard"
                visible: !!(page.detail && page.detail.status === "failed" && page.detail.failure !== "")
                width: parent.width
                padding: 16
                implicitHeight: Math.max(failureText.implicitHeight, retry.implicitHeight) + 2 * padding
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

            PlayerBar {
                objectName: "playerBar"
                visible: page.ready
                width: parent.width
                player: page.detail ? page.detail.player : null
                removed: !!(page.detail && page.detail.audioRemoved)
            }

            VoiceTranscript {
                objectName: "voiceTranscript"
                visible: page.ready
                width: parent.width
                model: page.detail ? page.detail.transcript : null
                flickable: scroller
            }

            Item {
                objectName: "actionRow"
                visible: page.ready
                width: parent.width
                height: actionButtons.implicitHeight
                Row {
                    id: actionButtons
                    spacing: 8
                    SymbolButton {
                        objectName: "translateButton"
                        anchors.verticalCenter: parent.verticalCenter
                        enabled: !!(page.detail && !page.detail.translating)
                        text: page.detail ? page.detail.translateTitle : ""
                        symbol: "character.bubble"
                        onClicked: translateMenu.popup(this, 0, height)
                        ShellMenu {
                            id: translateMenu
                            objectName: "translateMenu"
                            Instantiator {
                                model: page.detail ? page.detail.suggestedLanguages : []
                                delegate: ShellMenuItem {
                                    required property var modelData
                                    text: modelData.name
                                    onTriggered: page.detail.translate(modelData.tag)
                                }
                                onObjectAdded: function(index, object) { translateMenu.insertItem(index, object) }
                                onObjectRemoved: function(index, object) { translateMenu.removeItem(object) }
                            }
                            Controls.MenuSeparator {}
                            ShellMenu {
                                id: moreLanguages
                                title: "More languages"
                                Instantiator {
                                    model: page.detail ? page.detail.allLanguages : []
                                    delegate: ShellMenuItem {
                                        required property var modelData
                                        text: modelData.name
                                        onTriggered: page.detail.translate(modelData.tag)
                                    }
                                    onObjectAdded: function(index, object) { moreLanguages.insertItem(index, object) }
                                    onObjectRemoved: function(index, object) { moreLanguages.removeItem(object) }
                                }
                            }
                        }
                    }
                    SymbolButton {
                        objectName: "summarizeButton"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !!(page.detail && page.detail.summarizeShown)
                        enabled: !!(page.detail && !page.detail.summarizing)
                        text: page.detail ? page.detail.summarizeTitle : ""
                        symbol: "text.alignleft"
                        tint: Tokens.ink
                        onClicked: page.detail.summarize()
                    }
                }
                Text {
                    objectName: "problemText"
                    anchors.left: actionButtons.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text !== ""
                    horizontalAlignment: Text.AlignRight
                    text: page.detail ? page.detail.problem : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.warning
                }
            }

            TextSection {
                objectName: "summarySection"
                visible: page.ready && !!(page.detail && page.detail.summary.text)
                width: parent.width
                label: page.detail && page.detail.summary.label ? page.detail.summary.label : ""
                body: page.detail && page.detail.summary.text ? page.detail.summary.text : ""
                rightToLeft: !!(page.detail && page.detail.summary.rightToLeft)
            }

            Repeater {
                model: page.ready && page.detail ? page.detail.translations : []
                delegate: TextSection {
                    required property var modelData
                    objectName: "translation-" + modelData.language
                    width: column.width
                    label: modelData.label
                    body: modelData.text
                    rightToLeft: modelData.rightToLeft
                    removable: true
                    onRemoveRequested: page.detail.removeTranslation(modelData.language)
                }
            }

            Column {
                objectName: "repliesSection"
                visible: page.ready && !!(page.detail && page.detail.replies.length > 0)
                width: parent.width
                spacing: 8
                SectionLabel {
                    text: "Replies"
                }
                Repeater {
                    model: page.detail ? page.detail.replies : []
                    delegate: CardBackground {
                        required property var modelData
                        required property int index
                        objectName: "reply-" + index
                        width: column.width
                        padding: 16
                        implicitHeight: replyColumn.implicitHeight + 2 * padding
                        Column {
                            id: replyColumn
                            width: parent.width
                            spacing: 8
                            Item {
                                width: parent.width
                                height: Math.max(caption.implicitHeight, replyCopy.implicitHeight)
                                Text {
                                    id: caption
                                    objectName: "replyCaption"
                                    anchors.left: parent.left
                                    anchors.right: replyCopy.left
                                    anchors.rightMargin: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: modelData.caption
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font: Typography.sized(12, Font.Normal)
                                    color: Tokens.ink3
                                }
                                CopyIcon {
                                    id: replyCopy
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    copied: modelData.text
                                }
                            }
                            SectionText {
                                objectName: "replyText"
                                width: parent.width
                                text: modelData.text
                                rightToLeft: modelData.rightToLeft
                            }
                        }
                    }
                }
            }
        }
    }

    function runAction(action) {
        if (action === "rename")
            detail.beginRename()
        else if (action === "showOriginal")
            detail.showOriginal()
        else if (action === "saveAudio")
            detail.saveAudio()
        else if (action === "deleteAudio")
            detail.confirmDeleteAudio = true
        else if (action === "delete")
            detail.confirmDelete = true
    }

    function showDialogs() {
        if (!detail)
            return
        if (detail.renaming && !renameDialog.visible) {
            titleField.text = detail.newTitle
            renameDialog.open()
        }
        if (detail.confirmDelete && !deleteConfirm.visible)
            deleteConfirm.open()
        if (detail.confirmDeleteAudio && !deleteAudioConfirm.visible)
            deleteAudioConfirm.open()
    }

    Connections {
        target: page.detail
        function onDialogsChanged() { page.showDialogs() }
    }

    Controls.Dialog {
        id: renameDialog
        objectName: "renameDialog"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 24
        closePolicy: Controls.Popup.CloseOnEscape
        onClosed: if (page.detail) page.detail.renaming = false
        background: Rectangle {
            color: Tokens.canvas
            radius: 12
            border.width: 0.5
            border.color: Tokens.hairline
        }
        header: Item {}
        contentItem: Column {
            spacing: 12
            width: 320
            Text {
                text: "Rename"
                textFormat: Text.PlainText
                font: Typography.sized(15, Font.DemiBold)
                color: Tokens.ink
            }
            SheetField {
                id: titleField
                objectName: "titleField"
                width: parent.width
                placeholder: "Title"
                onTextChanged: if (page.detail) page.detail.newTitle = text
                onSubmitted: renameButton.clicked()
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                QuietButton {
                    objectName: "cancelRename"
                    text: "Cancel"
                    onClicked: renameDialog.close()
                }
                QuietButton {
                    id: renameButton
                    objectName: "renameButton"
                    text: "Rename"
                    onClicked: {
                        page.detail.commitRename()
                        renameDialog.close()
                    }
                }
            }
        }
    }

    TranscribeConfirm {
        id: deleteConfirm
        objectName: "deleteConfirm"
        title: "Delete this voice message?"
        message: "Its text, translations, replies and Lumavert's copy of the audio are removed. Your original file isn't touched."
        confirm: "Delete"
        onConfirmed: page.detail.deleteItem()
        onClosed: if (page.detail) page.detail.confirmDelete = false
    }

    TranscribeConfirm {
        id: deleteAudioConfirm
        objectName: "deleteAudioConfirm"
        title: "Delete the audio?"
        message: "The text, translations and replies stay. Your original file isn't touched."
        confirm: "Delete Audio"
        onConfirmed: page.detail.deleteAudio()
        onClosed: if (page.detail) page.detail.confirmDeleteAudio = false
    }
}
