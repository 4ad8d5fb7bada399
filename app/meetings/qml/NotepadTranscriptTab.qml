import QtQuick
import QtQuick.Controls.Basic as C
import Lumavert.Ui

// The notepad's Transcript tab: the header with the clock, search, translate control and copy;
// the translation bar while a translation is shown; then the translated rows or the transcript
// in turns, with the captions banner and the paused notice; the one-time translate banner over
// it all.
Item {
    id: tab

    // NotepadTranscriptModel.
    property var model

    objectName: "notepadTranscriptTab"

    Column {
        id: top
        width: parent.width
        spacing: 10

        Rectangle {
            id: header
            objectName: "transcriptHeader"
            width: parent.width
            height: 40
            radius: 10
            color: Tokens.surface

            Row {
                id: leading
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "clock"
                    size: 12
                    color: Tokens.ink2
                }
                Text {
                    objectName: "transcriptClock"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text !== ""
                    text: tab.model ? tab.model.clockText : ""
                    textFormat: Text.PlainText
                    font: Typography.sized(13, Font.Medium)
                    color: Tokens.ink2
                }
            }
            TextInput {
                id: searchField
                objectName: "transcriptSearch"
                anchors.left: leading.right
                anchors.leftMargin: 10
                anchors.right: trailing.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                visible: !!(tab.model && tab.model.searching)
                text: tab.model ? tab.model.search : ""
                onTextEdited: tab.model.search = text
                font: Typography.sized(13, Font.Normal)
                color: Tokens.ink
                clip: true
                selectByMouse: true
                Accessible.role: Accessible.EditableText
                activeFocusOnTab: true
                Accessible.name: "Search"
                Text {
                    anchors.fill: parent
                    visible: searchField.text === ""
                    text: "Search"
                    textFormat: Text.PlainText
                    font: searchField.font
                    color: Tokens.ink3
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Row {
                id: trailing
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10

                Item {
                    id: translateControl
                    objectName: "translateControl"
                    readonly property bool banner: !!(tab.model && tab.model.showsTranslateBanner)
                    readonly property color tint: tab.model && (tab.model.translationRunning || banner)
                        ? Tokens.primary : Tokens.ink2
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !!(tab.model && tab.model.translateControlShown)
                    enabled: !!(tab.model && tab.model.translateEnabled)
                    width: 14 + 10
                    height: 14 + 10
                    Accessible.role: Accessible.ButtonMenu
                    Accessible.name: "Translate live"
                    Accessible.onPressAction: openLanguages()
                    activeFocusOnTab: true
                    Keys.onSpacePressed: openLanguages()
                    Keys.onReturnPressed: openLanguages()
                    FocusMark {}
                    function openLanguages() {
                        if (!translateControl.enabled)
                            return
                        languageMenu.openAt(translateControl)
                    }
                    Icon {
                        anchors.centerIn: parent
                        name: "translate"
                        size: 14
                        color: translateControl.tint
                        opacity: translateControl.enabled ? 1 : 0.45
                    }
                    Rectangle {
                        objectName: "translateRing"
                        anchors.fill: parent
                        radius: 7
                        color: "transparent"
                        border.width: 1.5
                        border.color: Tokens.primary
                        opacity: translateControl.banner ? 1 : 0
                    }
                    MouseArea {
                        id: translateArea
                        anchors.fill: parent
                        hoverEnabled: true
                        // Hover help stays even while the control is disabled.
                        enabled: true
                        onClicked: translateControl.openLanguages()
                    }
                    NotepadHelp {
                        model: tab.model
                        shown: translateArea.containsMouse
                        text: tab.model ? tab.model.translateHelp : ""
                    }
                }
                Item {
                    objectName: "searchButton"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    Accessible.role: Accessible.Button
                    Accessible.name: "Search the transcript"
                    Accessible.onPressAction: tab.model.toggleSearch()
                    activeFocusOnTab: true
                    Keys.onSpacePressed: tab.model.toggleSearch()
                    Keys.onReturnPressed: tab.model.toggleSearch()
                    FocusMark {}
                    Icon {
                        anchors.centerIn: parent
                        name: tab.model && tab.model.searching ? "xmark.circle.fill" : "magnifyingglass"
                        size: 14
                        color: Tokens.ink2
                    }
                    MouseArea {
                        id: searchArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: tab.model.toggleSearch()
                    }
                    NotepadHelp {
                        model: tab.model
                        shown: searchArea.containsMouse
                        text: "Search the transcript"
                    }
                }
                Item {
                    objectName: "copyTranscript"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    Accessible.role: Accessible.Button
                    Accessible.name: "Copy the transcript"
                    Accessible.onPressAction: tab.model.copyTranscript()
                    activeFocusOnTab: true
                    Keys.onSpacePressed: tab.model.copyTranscript()
                    Keys.onReturnPressed: tab.model.copyTranscript()
                    FocusMark {}
                    Icon {
                        anchors.centerIn: parent
                        name: "doc.on.doc"
                        size: 14
                        color: Tokens.ink2
                    }
                    MouseArea {
                        id: copyArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: tab.model.copyTranscript()
                    }
                    NotepadHelp {
                        model: tab.model
                        shown: copyArea.containsMouse
                        text: "Copy the transcript"
                    }
                }
            }
        }

        Item {
            id: bar
            objectName: "translationBar"
            visible: !!(tab.model && tab.model.translationShown)
            width: parent.width
            height: visible ? Math.max(picker.height, status.implicitHeight) : 0

            Row {
                id: picker
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Rectangle {
                    width: segments.width + 4
                    height: 26
                    radius: 7
                    color: Tokens.surface
                    Row {
                        id: segments
                        x: 2
                        anchors.verticalCenter: parent.verticalCenter
                        Repeater {
                            model: [{ label: "Translated", original: false }, { label: "Original", original: true }]
                            Rectangle {
                                required property var modelData
                                readonly property bool chosen: !!(tab.model && tab.model.showOriginal === modelData.original)
                                objectName: modelData.original ? "showOriginal" : "showTranslated"
                                width: segmentLabel.implicitWidth + 20
                                height: 22
                                radius: 5
                                color: chosen ? Tokens.canvas : "transparent"
                                Accessible.role: Accessible.RadioButton
                                Accessible.name: modelData.label
                                Accessible.checked: chosen
                                Text {
                                    id: segmentLabel
                                    anchors.centerIn: parent
                                    text: parent.modelData.label
                                    textFormat: Text.PlainText
                                    font: Typography.sized(12, Font.Medium)
                                    color: parent.chosen ? Tokens.ink : Tokens.ink2
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: tab.model.showOriginal = parent.modelData.original
                                }
                            }
                        }
                    }
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: beta.implicitWidth + 12
                    height: beta.implicitHeight + 4
                    radius: height / 2
                    color: Qt.rgba(Tokens.primary.r, Tokens.primary.g, Tokens.primary.b, 0.15)
                    Text {
                        id: beta
                        anchors.centerIn: parent
                        text: "Beta"
                        textFormat: Text.PlainText
                        font: Typography.sized(10.5, Font.DemiBold)
                        color: Tokens.primary
                    }
                }
            }
            Text {
                id: status
                objectName: "translationStatus"
                // Read out, so a screen reader hears the translation stop and start again.
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                anchors.left: picker.right
                anchors.leftMargin: 4
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !!(tab.model && tab.model.statusShown)
                text: tab.model ? tab.model.statusText : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignRight
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: Typography.sized(12, Font.Normal)
                color: tab.model && tab.model.statusFailed ? Tokens.warning : Tokens.ink2
            }
        }
    }

    // The transcript in turns, with its banner and notice.
    Item {
        id: body
        objectName: "transcriptBody"
        anchors.top: top.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !(tab.model && tab.model.translatedListShown)

        Rectangle {
            id: captionsBanner
            objectName: "captionsBanner"
            visible: !!(tab.model && tab.model.captionsBannerShown)
            width: parent.width
            height: visible ? bannerText.implicitHeight + 18 : 0
            radius: 10
            color: Qt.rgba(Tokens.surface.r, Tokens.surface.g, Tokens.surface.b, 0.7)
            Text {
                id: bannerText
                objectName: "captionsBannerText"
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 24 - dismissBanner.width - 4
                text: tab.model ? tab.model.captionsBannerText : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink2
            }
            Item {
                id: dismissBanner
                objectName: "dismissCaptionsBanner"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                Accessible.role: Accessible.Button
                Accessible.name: "Dismiss"
                Accessible.onPressAction: tab.model.dismissCaptionsBanner()
                activeFocusOnTab: true
                Keys.onSpacePressed: tab.model.dismissCaptionsBanner()
                Keys.onReturnPressed: tab.model.dismissCaptionsBanner()
                FocusMark {}
                Icon {
                    anchors.centerIn: parent
                    name: "xmark"
                    size: 10
                    color: Tokens.ink3
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: tab.model.dismissCaptionsBanner()
                }
            }
        }
        ListView {
            id: turnList
            objectName: "turnList"
            anchors.top: captionsBanner.bottom
            anchors.topMargin: captionsBanner.visible ? 10 : 0
            anchors.bottom: pausedNotice.top
            anchors.bottomMargin: pausedNotice.visible ? 10 : 0
            width: parent.width
            clip: true
            spacing: 14
            boundsBehavior: Flickable.StopAtBounds
            model: tab.model ? tab.model.turns : null
            C.ScrollBar.vertical: C.ScrollBar { policy: C.ScrollBar.AsNeeded }
            header: Item {
                width: turnList.width
                height: turnsEmptyText.visible ? turnsEmptyText.implicitHeight + 20 : 0
                Text {
                    id: turnsEmptyText
                    objectName: "turnsEmpty"
                    y: 6
                    width: parent.width
                    visible: text !== ""
                    text: tab.model ? tab.model.emptyText : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Typography.sized(14, Font.Normal)
                    color: Tokens.ink3
                }
            }
            footer: Item { width: 1; height: 8 }
            delegate: Column {
                id: turn
                required property string speaker
                required property bool own
                required property var lines
                width: turnList.width
                spacing: 6
                Text {
                    objectName: "turnSpeaker"
                    text: turn.speaker
                    textFormat: Text.PlainText
                    font: Typography.sized(13, Font.DemiBold)
                    color: turn.own ? Tokens.primary : Tokens.ink
                }
                Repeater {
                    model: turn.lines
                    Item {
                        id: line
                        required property var modelData
                        width: turn.width
                        height: bubble.height
                        Rectangle {
                            id: bubble
                            objectName: "lineBubble"
                            x: line.modelData.rightToLeft ? line.width - width : 0
                            width: Math.min(line.width, lineText.implicitWidth + 24)
                            height: lineText.height + 16
                            radius: 12
                            color: Tokens.surface
                            TextEdit {
                                id: lineText
                                x: 12
                                y: 8
                                width: bubble.width - 24
                                readOnly: true
                                selectByMouse: true
                                text: line.modelData.text
                                textFormat: TextEdit.PlainText
                                wrapMode: TextEdit.Wrap
                                horizontalAlignment: line.modelData.rightToLeft ? TextEdit.AlignRight : TextEdit.AlignLeft
                                font: Typography.sized(14.5, Font.Normal)
                                color: Tokens.ink
                            }
                        }
                    }
                }
            }
            // Follows a new turn to the bottom; lines added to the last turn leave the list still.
            property int lastCount: -1
            function follow(target) {
                const from = contentY
                positionViewAtIndex(target, ListView.End)
                const to = contentY
                contentY = from
                followAnimation.to = to
                followAnimation.restart()
            }
            NumberAnimation {
                id: followAnimation
                objectName: "followTurns"
                target: turnList
                property: "contentY"
                duration: 200
                easing.type: Easing.OutQuad
            }
            Connections {
                target: tab.model
                function onShownChanged() {
                    const count = tab.model.turnCount
                    if (turnList.lastCount >= 0 && count !== turnList.lastCount && count > 0)
                        turnList.follow(count - 1)
                    turnList.lastCount = count
                }
            }
            Component.onCompleted: lastCount = tab.model ? tab.model.turnCount : 0
        }
        Text {
            id: pausedNotice
            objectName: "pausedNotice"
            anchors.bottom: parent.bottom
            width: parent.width
            visible: text !== ""
            height: visible ? implicitHeight : 0
            text: tab.model ? tab.model.pausedNotice : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Typography.sized(12, Font.Normal)
            color: Tokens.warning
        }
    }

    // The translated lines, each translation over what was said.
    ListView {
        id: translatedList
        objectName: "translatedList"
        anchors.top: top.bottom
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        width: parent.width
        visible: !!(tab.model && tab.model.translatedListShown)
        clip: true
        spacing: 14
        boundsBehavior: Flickable.StopAtBounds
        model: tab.model ? tab.model.translatedRows : null
        C.ScrollBar.vertical: C.ScrollBar { policy: C.ScrollBar.AsNeeded }
        header: Item {
            width: translatedList.width
            height: translatedEmptyText.visible ? translatedEmptyText.implicitHeight + 20 : 0
            Text {
                id: translatedEmptyText
                objectName: "translatedEmpty"
                y: 6
                width: parent.width
                visible: text !== ""
                text: tab.model ? tab.model.translatedEmptyText : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Typography.sized(14, Font.Normal)
                color: Tokens.ink3
            }
        }
        footer: Item { width: 1; height: 8 }
        delegate: Column {
            id: row
            required property string speaker
            required property string translated
            required property bool translatedRightToLeft
            required property string original
            required property bool originalRightToLeft
            width: translatedList.width
            spacing: 6
            Text {
                text: row.speaker
                textFormat: Text.PlainText
                font: Typography.sized(13, Font.DemiBold)
                color: Tokens.ink
            }
            Rectangle {
                objectName: "translatedBubble"
                width: row.width
                height: stack.implicitHeight + 16
                radius: 12
                color: Tokens.surface
                Column {
                    id: stack
                    x: 12
                    y: 8
                    width: parent.width - 24
                    spacing: 5
                    TextEdit {
                        objectName: "translatedText"
                        width: parent.width
                        readOnly: true
                        selectByMouse: true
                        text: row.translated
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        horizontalAlignment: row.translatedRightToLeft ? TextEdit.AlignRight : TextEdit.AlignLeft
                        font: Typography.sized(14.5, Font.Normal)
                        color: Tokens.ink
                    }
                    TextEdit {
                        objectName: "originalText"
                        visible: row.original !== ""
                        width: parent.width
                        readOnly: true
                        selectByMouse: true
                        text: row.original
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        horizontalAlignment: row.originalRightToLeft ? TextEdit.AlignRight : TextEdit.AlignLeft
                        font: Typography.sized(12.5, Font.Normal)
                        color: Tokens.ink3
                    }
                }
            }
        }
        property int lastLength: -1
        NumberAnimation {
            id: followTranslated
            objectName: "followTranslated"
            target: translatedList
            property: "contentY"
            duration: 200
            easing.type: Easing.OutQuad
        }
        Connections {
            target: tab.model
            function onShownChanged() {
                const length = tab.model.lastTranslatedLength
                if (translatedList.lastLength >= 0 && length !== translatedList.lastLength
                        && translatedList.count > 0) {
                    const from = translatedList.contentY
                    translatedList.positionViewAtIndex(translatedList.count - 1, ListView.End)
                    followTranslated.to = translatedList.contentY
                    translatedList.contentY = from
                    followTranslated.restart()
                }
                translatedList.lastLength = length
            }
        }
        Component.onCompleted: lastLength = tab.model ? tab.model.lastTranslatedLength : 0
    }

    // The one-time banner under the translate control; it fades in and out.
    Item {
        objectName: "translateBannerOverlay"
        anchors.fill: parent
        readonly property bool wanted: translateControl.visible
            && !!(tab.model && tab.model.showsTranslateBanner)
        opacity: wanted ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
        TranslateBanner {
            pointAt: {
                // Read again when the header is laid out again.
                void (header.width + trailing.x + translateControl.x)
                const p = translateControl.mapToItem(tab, 0, 0)
                return Qt.rect(p.x, p.y, translateControl.width, translateControl.height)
            }
            overlayWidth: tab.width
            onDismissed: tab.model.dismissTranslateBanner()
        }
    }

    LanguagePicker {
        id: languageMenu
        model: tab.model
    }
}
