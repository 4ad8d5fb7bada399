import QtQuick
import QtQuick.Controls.Basic as Controls
import Lumavert.Ui

// One dictation of the History list: app, text or failure line, facts, and on hover its
// actions; a click opens its details in place. The row draws its part of its day's card. An
// entry of the voice agent is drawn by its own row inside the card.
Item {
    id: row

    required property string key
    required property string text
    required property bool textEmpty
    required property string failureLine
    required property string appName
    required property string statusWord
    required property bool statusAccented
    required property string summary
    required property string time
    required property bool rightToLeft
    required property bool hasAudio
    required property string retryPhase
    required property bool canRetry
    required property bool cloudRetry
    required property bool canPaste
    required property string rawText
    required property bool firstInDay
    required property bool lastInDay
    required property bool agent
    required property double duration
    required property bool hasCut
    // The name of the text's language when it is not the one the user usually writes in; asked
    // as the row comes on screen and again when the usual language changes.
    readonly property string language: page && !agent && !textEmpty
                                       ? (page.usualLanguage, page.languageName(text)) : ""
    // The HistoryPageModel.
    property var page

    readonly property bool expanded: page && page.expandedId === key
    // The AgentHistoryRow of an agent entry; null for a dictation.
    readonly property var agentRow: agent && page ? page.agentRow(key) : null
    readonly property bool playing: page && page.player.playingId === key
    readonly property bool active: mouse.containsMouse || expanded || playing
    property bool showingSaid: false
    // What left the computer is shown, and the spelling hints under it.
    property bool receiptOpen: false
    // The details' spoken words: before a translation or organising; else the cut text.
    readonly property bool spokenShown: expanded && (more.spokenBeforeTranslation || "") !== ""
                                        && rawText !== ""
    readonly property bool cutShown: expanded && !spokenShown && !textEmpty && hasCut
                                     && (more, page.cutSegments(key).length > 0)
    readonly property bool receiptShown: expanded && receiptOpen
    property bool hintsOpen: false
    property bool copied: false
    property var more: ({})
    // The card's height follows an opening or the spoken-text toggle on its spring; any other
    // change of height (a resize, a new text) is not animated.
    property bool springing: false
    property var heightCurve: Motion.springSmooth
    signal dataSheetRequested()

    // Labels of the open receipt: "Sent", and what stayed on this computer.
    component ReceiptLabel: Row {
        property alias symbol: labelIcon.name
        property alias text: labelText.text
        spacing: 4
        Icon {
            id: labelIcon
            anchors.verticalCenter: parent.verticalCenter
            size: 12
            color: Tokens.ink3
        }
        Text {
            id: labelText
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.DemiBold)
            color: Tokens.ink3
        }
    }

    objectName: "historyRow"
    height: card.height + (lastInDay ? 20 : 0)
    Accessible.role: Accessible.ListItem
    Accessible.name: textEmpty ? failureLine : text

    // Read again at each opening: the record may have changed since.
    onExpandedChanged: {
        if (expanded && !agentRow)
            more = page.reloadDetails(key)
        springHeight(Motion.springSmooth)
    }
    onShowingSaidChanged: springHeight(Motion.springQuick)
    onCopiedChanged: {
        copyPop.preferred = copied ? Motion.springBouncyQuick : Motion.springQuick
        copyPop.restart()
    }
    onRetryPhaseChanged: {
        retryPop.preferred = retryPhase === "done" ? Motion.springBouncyQuick : Motion.springQuick
        retryPop.restart()
    }

    // The day's card: rounded only at the day's first and last rows.
    Item {
        id: card
        width: parent.width
        height: Math.max(56, row.agentRow ? agentView.implicitHeight : content.implicitHeight + 24)
        clip: true
        Behavior on height {
            enabled: row.springing
            MotionAnimation {
                id: heightMotion
                objectName: "rowHeightMotion"
                preferred: row.heightCurve
            }
        }
        Rectangle {
            y: row.firstInDay ? 0 : -12
            width: parent.width
            height: parent.height + (row.firstInDay ? 0 : 12) + (row.lastInDay ? 0 : 12)
            radius: 12
            color: Tokens.surface
            border.width: 0.5
            border.color: Tokens.hairline
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: 0.5
            color: Tokens.selection
            opacity: row.expanded ? 0.7 : mouse.containsMouse ? 0.6 : 0
            radius: row.firstInDay || row.lastInDay ? 11 : 0
        }
        // Over the middle of the last whole pixel row: a half-pixel line on a pixel's edge is not
        // drawn at all, as under a card of a whole number of pixels.
        Rectangle {
            visible: !row.lastInDay
            x: 56
            y: Math.floor(parent.height) - 0.75
            width: parent.width - 56
            height: 0.5
            color: Tokens.hairline
        }
        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            // The agent's row has its own menu.
            acceptedButtons: row.agentRow ? Qt.LeftButton : Qt.LeftButton | Qt.RightButton
            onClicked: function(event) {
                if (event.button === Qt.RightButton)
                    rowMenu.popup()
                else
                    row.page.toggleExpanded(row.key)
            }
        }

        // The app's mark.
        Rectangle {
            visible: !row.agentRow
            x: 16
            y: 12
            width: 28
            height: 28
            radius: 7
            color: Tokens.group
            Text {
                anchors.centerIn: parent
                text: row.appName !== "" ? row.appName.charAt(0).toUpperCase() : ""
                textFormat: Text.PlainText
                font: Typography.sized(13, Font.DemiBold)
                color: Tokens.ink2
            }
            Icon {
                visible: row.appName === ""
                anchors.centerIn: parent
                name: row.agent ? "sparkles" : "mic"
                size: 14
                color: Tokens.ink3
            }
        }

        Column {
            id: content
            visible: !row.agentRow
            x: 56
            y: 12
            width: parent.width - 56 - Math.max(trailing.width, startTime.implicitWidth + 4) - 28
            spacing: 4

            Row {
                visible: row.textEmpty
                width: parent.width
                spacing: 7
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7
                    height: 7
                    radius: 3.5
                    color: Tokens.warning
                }
                Text {
                    objectName: "failureLine"
                    width: parent.width - 14
                    text: row.failureLine
                    textFormat: Text.PlainText
                    elide: row.expanded ? Text.ElideNone : Text.ElideRight
                    wrapMode: row.expanded ? Text.Wrap : Text.NoWrap
                    font: Typography.sized(14, Font.Normal)
                    color: Tokens.ink
                }
            }
            TextEdit {
                id: said
                objectName: "cutText"
                visible: !row.textEmpty && row.showingSaid && row.hasCut
                width: parent.width
                readOnly: true
                selectByMouse: false
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font: Typography.sized(14, Font.Normal)
                color: Tokens.ink2
                horizontalAlignment: row.rightToLeft ? TextEdit.AlignRight : TextEdit.AlignLeft
                onVisibleChanged: if (visible) row.page.showCutText(said.textDocument, row.key)
            }
            Text {
                objectName: "finishedText"
                visible: !row.textEmpty && !said.visible
                width: parent.width
                text: row.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: row.expanded ? 10000 : 2
                elide: Text.ElideRight
                lineHeight: 1.15
                horizontalAlignment: row.rightToLeft ? Text.AlignRight : Text.AlignLeft
                font: Typography.sized(14, Font.Normal)
                color: Tokens.ink
            }

            Row {
                spacing: 12
                width: parent.width
                Row {
                    spacing: 6
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        visible: row.appName !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.appName
                        textFormat: Text.PlainText
                        font: Typography.sized(12, Font.Normal)
                        color: Tokens.ink3
                    }
                    Rectangle {
                        objectName: "languageChip"
                        visible: row.language !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        width: languageText.implicitWidth + 12
                        height: languageText.implicitHeight + 2
                        radius: height / 2
                        color: "transparent"
                        border.width: 0.75
                        border.color: Tokens.hairline
                        Text {
                            id: languageText
                            objectName: "languageChipText"
                            anchors.centerIn: parent
                            text: row.language
                            textFormat: Text.PlainText
                            font: Typography.sized(12, Font.Normal)
                            color: Tokens.ink2
                        }
                    }
                    Rectangle {
                        objectName: "statusWord"
                        visible: row.statusWord !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        width: statusText.implicitWidth + 12
                        height: statusText.implicitHeight + 2
                        radius: height / 2
                        color: Tokens.selection
                        Text {
                            id: statusText
                            anchors.centerIn: parent
                            text: row.statusWord
                            textFormat: Text.PlainText
                            font: Typography.sized(12, Font.Medium)
                            color: row.statusAccented ? Tokens.primary : Tokens.ink2
                        }
                    }
                }
                Text {
                    objectName: "saidToggle"
                    visible: !row.textEmpty && row.hasCut && (row.active || row.showingSaid)
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.showingSaid ? "What Lumavert wrote" : "What I said"
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Medium)
                    color: row.showingSaid ? Tokens.primary : Tokens.ink2
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.description: "Shows your own words, with what Lumavert cut struck through"
                    MouseArea {
                        anchors.fill: parent
                        onClicked: row.showingSaid = !row.showingSaid
                    }
                }
                Text {
                    objectName: "summary"
                    visible: row.textEmpty || row.expanded
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.summary
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.ink3
                }
            }

            // The details.
            Column {
                objectName: "details"
                visible: row.expanded
                width: parent.width
                topPadding: 8
                spacing: 8
                // What was said: the words before a translation or organising, else those
                // the clean-up cut, struck through.
                Column {
                    objectName: "whatYouSaid"
                    visible: row.expanded && (row.spokenShown || row.cutShown)
                    width: content.width
                    spacing: 2
                    Text {
                        text: "What you said"
                        textFormat: Text.PlainText
                        font: Typography.sized(12, Font.DemiBold)
                        color: Tokens.ink3
                    }
                    TextEdit {
                        objectName: "spokenText"
                        visible: row.spokenShown
                        width: parent.width
                        text: visible ? row.rawText : ""
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        font: Typography.sized(14, Font.Normal)
                        color: Tokens.ink2
                        selectionColor: Tokens.selection
                        selectedTextColor: Tokens.ink
                        horizontalAlignment: row.more.spokenRightToLeft === true ? TextEdit.AlignRight : TextEdit.AlignLeft
                    }
                    TextEdit {
                        id: detailsCut
                        objectName: "detailsCutText"
                        visible: !row.spokenShown && row.cutShown
                        width: parent.width
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        font: Typography.sized(14, Font.Normal)
                        color: Tokens.ink2
                        selectionColor: Tokens.selection
                        selectedTextColor: Tokens.ink
                        horizontalAlignment: row.more.spokenRightToLeft === true ? TextEdit.AlignRight : TextEdit.AlignLeft
                        onVisibleChanged: if (visible) row.page.showCutText(detailsCut.textDocument, row.key)
                    }
                }
                Column {
                    objectName: "whyLines"
                    visible: row.expanded && (row.more.why || []).length > 0
                    width: content.width
                    spacing: 2
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Why: " + (row.more.why || []).join(". ")
                    Repeater {
                        model: row.expanded ? (row.more.why || []) : []
                        Row {
                            objectName: "whyLine"
                            readonly property bool learned: modelData.endsWith("(learned)")
                            width: content.width
                            spacing: 4
                            Icon {
                                objectName: "whyIcon"
                                y: 2
                                name: parent.learned ? "sparkles" : "info.circle"
                                size: 11
                                color: Tokens.ink2
                            }
                            Text {
                                width: parent.width - 15
                                text: modelData
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: Typography.sized(12, Font.Normal)
                                color: Tokens.ink2
                            }
                        }
                    }
                }
                Item {
                    id: receiptToggle
                    objectName: "receiptToggle"
                    visible: row.expanded && !row.textEmpty
                    width: toggleRow.implicitWidth
                    height: toggleRow.implicitHeight
                    Accessible.role: Accessible.Button
                    Accessible.name: row.receiptOpen ? "Hide what left your computer"
                                                     : "Show what left your computer"
                    Accessible.onPressAction: row.receiptOpen = !row.receiptOpen
                    activeFocusOnTab: true
                    Keys.onSpacePressed: row.receiptOpen = !row.receiptOpen
                    Keys.onReturnPressed: row.receiptOpen = !row.receiptOpen
                    FocusMark {}
                    Row {
                        id: toggleRow
                        spacing: 4
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron.right"
                            size: 10
                            color: Tokens.ink2
                            rotation: row.receiptOpen ? 90 : 0
                            Behavior on rotation {
                                NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
                            }
                        }
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "lock.shield"
                            size: 12
                            color: Tokens.ink2
                        }
                        Text {
                            text: "What was sent"
                            textFormat: Text.PlainText
                            font: Typography.sized(12, Font.DemiBold)
                            color: Tokens.ink2
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: row.receiptOpen = !row.receiptOpen
                    }
                }
                ReceiptLabel {
                    objectName: "sentLabel"
                    visible: row.receiptShown
                    leftPadding: 16
                    symbol: "arrow.up.circle"
                    text: "Sent"
                }
                Repeater {
                    model: row.receiptShown ? (row.more.sent || []) : []
                    Row {
                        id: sentLine
                        readonly property bool subLine: modelData.startsWith("  ")
                        readonly property bool hintsLine: subLine && modelData.indexOf("spelling hint") >= 0
                                                          && (row.more.hints || []).length > 0
                        leftPadding: 32 + (subLine ? 12 : 0)
                        spacing: 8
                        Text {
                            width: Math.min(implicitWidth, content.width - sentLine.leftPadding
                                            - (hintsToggle.visible ? hintsToggle.width + 8 : 0))
                            text: modelData.trim()
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Typography.sized(12, Font.Normal)
                            color: sentLine.subLine ? Tokens.ink2 : Tokens.ink
                        }
                        Text {
                            id: hintsToggle
                            objectName: "hintsToggle"
                            visible: sentLine.hintsLine
                            text: row.hintsOpen ? "Hide" : "Show"
                            textFormat: Text.PlainText
                            font: Typography.sized(12, Font.Normal)
                            color: Tokens.primary
                            Accessible.role: Accessible.Link
                            Accessible.name: text
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: row.hintsOpen = !row.hintsOpen
                            }
                        }
                    }
                }
                FlowLayout {
                    objectName: "hintChips"
                    visible: row.receiptShown && row.hintsOpen && (row.more.hints || []).length > 0
                    width: content.width - 32
                    x: 32
                    height: visible ? implicitHeight : 0
                    spacing: 6
                    lineSpacing: 8
                    Repeater {
                        model: row.receiptShown && row.hintsOpen ? (row.more.hints || []) : []
                        Rectangle {
                            id: chip
                            objectName: "hintChip"
                            readonly property string term: modelData
                            readonly property bool blocked: row.page.blockedHints.length >= 0
                                                            && row.page.hintBlocked(modelData)
                            // The flow gives each chip its implicit size.
                            implicitWidth: chipLabel.implicitWidth + 16
                            implicitHeight: chipLabel.implicitHeight + 6
                            radius: height / 2
                            color: Tokens.group
                            Accessible.role: Accessible.Button
                            Accessible.name: chipTip.text
                            Row {
                                id: chipLabel
                                anchors.centerIn: parent
                                spacing: 4
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: chip.term
                                    textFormat: Text.PlainText
                                    font.family: Typography.sized(12, Font.Normal).family
                                    font.pixelSize: Typography.sized(12, Font.Normal).pixelSize
                                    font.strikeout: chip.blocked
                                    color: chip.blocked ? Tokens.ink3 : Tokens.ink
                                }
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: chip.blocked ? "arrow.uturn.backward" : "xmark"
                                    size: 9
                                    color: chip.blocked ? Tokens.ink3 : Tokens.ink
                                }
                            }
                            MouseArea {
                                id: chipMouse
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: row.page.toggleHint(chip.term)
                            }
                            ShellToolTip {
                                id: chipTip
                                shown: chipMouse.containsMouse
                                text: chip.blocked ? "Use “" + chip.term + "” as a hint again"
                                                   : "Don't use “" + chip.term + "” as a hint again"
                            }
                        }
                    }
                }
                ReceiptLabel {
                    objectName: "stayedLabel"
                    visible: row.receiptShown && (row.more.kept || []).length > 0
                    leftPadding: 16
                    symbol: "lock"
                    text: "Stayed on your computer"
                }
                Text {
                    objectName: "stayedLines"
                    visible: row.receiptShown && (row.more.kept || []).length > 0
                    width: content.width - 32
                    x: 32
                    text: (row.more.kept || []).join(" · ")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.ink2
                }
                Text {
                    objectName: "dataSheetLink"
                    visible: row.receiptShown
                    leftPadding: 16
                    text: "How Lumavert handles your data…"
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Medium)
                    color: Tokens.primary
                    Accessible.role: Accessible.Link
                    Accessible.name: text
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: row.dataSheetRequested()
                    }
                }
                Text {
                    objectName: "timingLine"
                    visible: row.expanded && (row.more.timing || "") !== ""
                    width: content.width
                    text: row.more.timing || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.ink2
                }
                TextEdit {
                    objectName: "fullError"
                    visible: row.expanded && row.textEmpty && (row.more.fullError || "") !== ""
                    width: content.width
                    text: row.more.fullError || ""
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font: Typography.mono
                    color: Tokens.ink2
                    selectionColor: Tokens.selection
                    selectedTextColor: Tokens.ink
                }
            }
        }

        // The trailing column: retry, the hover actions or the scrubber, the start time.
        Row {
            id: trailing
            visible: !row.agentRow
            anchors.right: parent.right
            anchors.rightMargin: 16
            y: 8
            spacing: 2
            height: 26

            Item {
                id: retrySlot
                visible: row.retryPhase !== "" || row.cloudRetry
                    || (row.textEmpty && (row.hasAudio || row.rawText !== ""))
                width: visible ? 64 : 0
                height: 26
                MotionAnimation {
                    id: retryPop
                    objectName: "retryMotion"
                    target: retrySlot
                    property: "scale"
                    from: 0.6
                    to: 1
                }
                DrawnCheckmark {
                    visible: row.retryPhase === "done"
                    anchors.centerIn: parent
                }
                ProgressRing {
                    visible: row.retryPhase === "working"
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    Accessible.name: "Retrying"
                }
                QuietButton {
                    objectName: "retryButton"
                    visible: row.retryPhase === "" && (row.textEmpty || row.cloudRetry)
                    anchors.centerIn: parent
                    controlSize: "small"
                    text: "Retry"
                    onClicked: row.page.retry(row.key)
                    ShellToolTip {
                        shown: parent.hovered
                        text: row.cloudRetry ? "Typed offline. Transcribe it again with the cloud"
                            : "Transcribe this recording again"
                    }
                }
            }

            Row {
                id: hoverButtons
                opacity: row.active ? 1 : 0
                enabled: row.active
                spacing: 2
                height: 26

                // The scrubber while this row plays.
                Row {
                    objectName: "scrubber"
                    visible: row.playing
                    spacing: 6
                    height: 26
                    RowIcon {
                        symbol: "stop.circle.fill"
                        tint: Tokens.primary
                        tip: "Stop"
                        accessibleName: "Stop playback"
                        onActivated: row.page.player.stop()
                    }
                    Rectangle {
                        id: track
                        anchors.verticalCenter: parent.verticalCenter
                        width: 80
                        height: 4
                        radius: 2
                        color: Tokens.hairline
                        Accessible.role: Accessible.Slider
                        Accessible.name: "Playback position"
                        Rectangle {
                            width: row.playing && row.page.player.length > 0
                                ? parent.width * Math.min(1, row.page.player.elapsed / row.page.player.length) : 0
                            height: parent.height
                            radius: 2
                            color: Tokens.primary
                        }
                        MouseArea {
                            anchors.fill: parent
                            anchors.margins: -8
                            onClicked: function(event) {
                                row.page.player.seek(row.page.player.length * Math.max(0, Math.min(1, (event.x - 8) / track.width)))
                            }
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.playing ? row.minutesSeconds(row.page.player.elapsed) : ""
                        textFormat: Text.PlainText
                        font: Typography.sized(12, Font.Normal)
                        color: Tokens.ink3
                    }
                }
                RowIcon {
                    id: copyButton
                    objectName: "copyButton"
                    visible: !row.playing && !row.textEmpty
                    symbol: row.copied ? "checkmark" : "doc.on.doc"
                    tint: row.copied ? Tokens.primary : Tokens.ink2
                    tip: "Copy"
                    accessibleName: row.copied ? "Copied" : "Copy dictation"
                    onActivated: row.copy()
                }
                RowIcon {
                    objectName: "pasteButton"
                    visible: !row.playing && !row.textEmpty && row.canPaste
                    symbol: "text.insert"
                    tip: "Paste into " + (row.page ? row.page.pasteTarget : "")
                    accessibleName: tip
                    onActivated: row.page.paste(row.key)
                }
                RowIcon {
                    objectName: "playButton"
                    visible: !row.playing && !row.textEmpty && row.hasAudio
                    symbol: "play.fill"
                    tip: "Play recording"
                    accessibleName: tip
                    onActivated: row.page.togglePlay(row.key)
                }
                RowIcon {
                    objectName: "moreButton"
                    symbol: "ellipsis"
                    tip: "More"
                    accessibleName: "More actions"
                    onActivated: rowMenu.popup()
                }
            }
        }
        Text {
            id: startTime
            objectName: "startTime"
            visible: !row.agentRow
            anchors.right: parent.right
            anchors.rightMargin: 20
            y: 12
            opacity: !row.active && row.retryPhase === ""
                && (!row.textEmpty || (!row.hasAudio && row.rawText === "")) ? 1 : 0
            text: row.time
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Normal)
            color: Tokens.ink3
        }

        Loader {
            id: agentView
            active: row.agentRow !== null
            width: parent.width
            sourceComponent: AgentHistoryRow {
                row: agentView.agentRow
                onToggled: agentView.historyRow.page.toggleExpanded(agentView.historyRow.key)
            }
            readonly property var agentRow: row.agentRow
            readonly property Item historyRow: row
        }
    }

    function minutesSeconds(seconds) {
        let whole = Math.round(seconds)
        if (!(whole >= 1))
            whole = 0
        const s = whole % 60
        return Math.floor(whole / 60) + ":" + (s < 10 ? "0" : "") + s
    }
    MotionAnimation {
        id: copyPop
        objectName: "copyMotion"
        target: copyButton
        property: "scale"
        from: 0.7
        to: 1
    }
    Timer {
        id: springEnd
        interval: heightMotion.duration + 100
        onTriggered: row.springing = false
    }
    function springHeight(curve) {
        heightCurve = curve
        springing = true
        springEnd.restart()
    }
    function copy() {
        page.copy(key, false)
        copied = true
        copyReset.restart()
    }
    Timer {
        id: copyReset
        interval: 1200
        onTriggered: row.copied = false
    }

    ShellMenu {
        id: rowMenu
        ShellMenuItem {
            visible: !row.textEmpty && row.canPaste
            height: visible ? implicitHeight : 0
            text: "Paste into " + (row.page ? row.page.pasteTarget : "")
            onTriggered: row.page.paste(row.key)
        }
        ShellMenuItem {
            visible: !row.textEmpty
            height: visible ? implicitHeight : 0
            text: "Copy"
            onTriggered: row.copy()
        }
        ShellMenuItem {
            visible: !row.textEmpty && row.rawText !== ""
            height: visible ? implicitHeight : 0
            text: (row.more.spokenBeforeTranslation || "") !== "" ? "Copy What You Said" : "Copy What I Said"
            onTriggered: row.page.copy(row.key, true)
        }
        ShellMenuItem {
            visible: !row.textEmpty
            height: visible ? implicitHeight : 0
            text: "Add to Dictionary…"
            onTriggered: row.page.openDictionaryPrompt(row.key)
        }
        ShellMenuItem {
            visible: !row.textEmpty && row.hasAudio
            height: visible ? implicitHeight : 0
            text: row.playing ? "Stop Playback" : "Play Recording"
            onTriggered: row.page.togglePlay(row.key)
        }
        ShellMenuItem {
            visible: row.canRetry
            height: visible ? implicitHeight : 0
            enabled: row.retryPhase === ""
            text: "Try Again"
            onTriggered: row.page.retry(row.key)
        }
        ShellMenuItem {
            objectName: "deleteItem"
            text: "Delete"
            onTriggered: row.page.remove(row.key)
        }
    }

}
