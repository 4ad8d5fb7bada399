import QtQuick
import Lumavert.Ui
import Lumavert.Ask

// Asking about one stored meeting. Closed: a capsule field with turning example questions and,
// while it has the focus and nothing was asked yet, suggested questions above it. Open: a card
// with the questions and answers so far, the answer being written, chips that jump to a cited
// time, and a follow-up field. The ask model does all asking, stopping and clearing.
Item {
    id: bar

    // MeetingAskModel.
    property QtObject model
    property string input: ""
    property bool hovering: false
    readonly property bool opened: !!(model && model.open)
    readonly property bool fieldFocused: closedField.activeFocus || followUpField.activeFocus
    readonly property bool pending: !!(model && model.answering)
    readonly property int exchangeCount: model ? model.exchangeCount : 0
    readonly property bool sendable: input.replace(/^[ \t]+|[ \t]+$/g, "") !== "" && !pending
    readonly property bool inputRightToLeft: !!(model && model.startsRightToLeft(input))
    readonly property var hintList: model ? model.hints : []

    // The seconds of a cited time the user picked.
    signal jump(real seconds)

    // The closed field's own height, without the suggestions that come over it.
    readonly property real restingHeight: capsule.height

    objectName: "meetingAskBar"
    implicitHeight: opened ? card.height : closed.height
    height: implicitHeight

    // The text stays in the field when the model does not take it (a question is answered).
    function submit() {
        if (input.replace(/^[ \t]+|[ \t]+$/g, "") === "" || !model)
            return
        if (!model.submit(input))
            return
        input = ""
        focusField()
    }
    function ask(text) {
        input = text
        submit()
    }
    function focusField() {
        if (opened)
            followUpField.forceActiveFocus()
        else
            closedField.forceActiveFocus()
    }
    function leave() {
        if (opened)
            model.open = false
        else {
            closedField.focus = false
            bar.forceActiveFocus()
        }
    }
    function scrollToTarget(animated) {
        const target = conversation.contentHeight - conversation.height
        scroll.stop()
        if (target <= 0) {
            conversation.contentY = 0
        } else if (animated) {
            scroll.to = target
            scroll.start()
        } else {
            conversation.contentY = target
        }
    }

    Keys.onEscapePressed: leave()

    // The model turns the placeholder's example questions while the bar is shown, in the window
    // the user is at (not minimized, not behind another application).
    Binding {
        target: bar.model
        property: "hintsHeld"
        value: bar.input !== "" || bar.fieldFocused || !bar.Window.active
        when: bar.model !== null
    }
    Component.onCompleted: if (model) model.setHintsShown(true)
    Component.onDestruction: if (model) model.setHintsShown(false)
    onModelChanged: if (model) model.setHintsShown(true)

    // The closed bar and the suggestions above it.
    Column {
        id: closed
        objectName: "askClosed"
        width: parent.width
        anchors.bottom: parent.bottom
        spacing: 10
        visible: !bar.opened
        opacity: bar.opened ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 150 } }

        Row {
            id: suggestionRow
            objectName: "askSuggestions"
            readonly property bool shown: closedField.activeFocus && bar.input === "" && bar.exchangeCount === 0
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            visible: shown
            opacity: shown ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 180 } }

            Repeater {
                model: bar.model ? bar.model.suggestions : []
                delegate: Rectangle {
                    required property string modelData
                    objectName: "askSuggestion"
                    width: chipText.implicitWidth + 24
                    height: 28
                    radius: 14
                    color: Tokens.alpha(Tokens.surface, 0.92)
                    border.width: 0.6
                    border.color: Tokens.floatingInk(0.16)
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData
                    Accessible.onPressAction: bar.ask(modelData)
                    activeFocusOnTab: true
                    Keys.onSpacePressed: bar.ask(modelData)
                    Keys.onReturnPressed: bar.ask(modelData)
                    FocusMark {}
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: parent.modelData
                        textFormat: Text.PlainText
                        font: Typography.sized(12.5, Font.Medium)
                        color: Tokens.floatingInk(0.85)
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: bar.ask(parent.modelData)
                    }
                }
            }
        }

        Item {
            id: capsule
            objectName: "askCapsule"
            width: parent.width
            height: 48

            Rectangle {
                objectName: "askGlow"
                anchors.fill: parent
                anchors.margins: -1.5
                radius: height / 2
                color: "transparent"
                border.width: 3
                border.color: Tokens.aiColor(0.35, 1)
                opacity: (bar.hovering || bar.fieldFocused ? 0.75 : 0.45) * (Tokens.dark ? 1.0 : 0.8)
                Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }
            }
            // Its rim takes the busy look while a question is answered or the field is focused,
            // and turns only while the answer comes: a focused field left alone draws nothing.
            GlassSurface {
                objectName: "askCapsuleGlass"
                anchors.fill: parent
                glassStyle: "floating"
                radius: -1
                active: bar.pending || bar.fieldFocused
                busy: bar.pending
            }
            HoverHandler {
                onHoveredChanged: bar.hovering = hovered
            }

            AgentOrb {
                id: closedOrb
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                size: 20
                level: 0
                thinking: bar.pending
            }
            Item {
                anchors.left: closedOrb.right
                anchors.leftMargin: 10
                anchors.right: earlier.visible ? earlier.left : closedSend.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                height: 20

                TurningHint {
                    objectName: "askPlaceholder"
                    anchors.fill: parent
                    visible: bar.input === ""
                    hints: bar.hintList
                    index: bar.model ? bar.model.hint : 0
                    first: closedField.activeFocus
                    font: Typography.sized(14, Font.Normal)
                    color: Tokens.floatingInk(0.55)
                }
                TextInput {
                    id: closedField
                    objectName: "askField"
                    anchors.fill: parent
                    text: bar.input
                    onTextChanged: bar.input = text
                    font: Typography.sized(14, Font.Normal)
                    color: Tokens.floatingInk(1.0)
                    clip: true
                    selectByMouse: true
                    verticalAlignment: TextInput.AlignVCenter
                    horizontalAlignment: bar.inputRightToLeft ? TextInput.AlignRight : TextInput.AlignLeft
                    Accessible.role: Accessible.EditableText
                    Accessible.name: bar.model ? bar.model.subjectLabel : ""
                    activeFocusOnTab: true
                    Keys.onReturnPressed: (event) => { event.accepted = true; bar.submit() }
                    Keys.onEnterPressed: (event) => { event.accepted = true; bar.submit() }
                    Keys.onEscapePressed: bar.leave()
                }
            }
            Rectangle {
                id: earlier
                objectName: "askEarlier"
                visible: bar.exchangeCount > 0
                anchors.right: closedSend.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: earlierRow.implicitWidth + 16
                height: 24
                radius: 12
                color: Tokens.dark ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.08)
                border.width: 0.6
                border.color: Tokens.floatingInk(0.16)
                Accessible.role: Accessible.Button
                Accessible.name: "Earlier questions about this meeting"
                Accessible.onPressAction: bar.model.open = true
                activeFocusOnTab: true
                Keys.onSpacePressed: bar.model.open = true
                Keys.onReturnPressed: bar.model.open = true
                FocusMark {}
                Row {
                    id: earlierRow
                    anchors.centerIn: parent
                    spacing: 4
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "clock.arrow.circlepath"
                        size: 10
                        color: Tokens.floatingInk(0.7)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: String(bar.exchangeCount)
                        textFormat: Text.PlainText
                        font: Typography.sized(11, Font.DemiBold)
                        color: Tokens.floatingInk(0.7)
                    }
                }
                MouseArea {
                    id: earlierArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bar.model.open = true
                }
                ShellToolTip {
                    shown: earlierArea.containsMouse
                    text: "Earlier questions about this meeting"
                }
            }
            AskSendButton {
                id: closedSend
                objectName: "askSend"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                enabled: bar.sendable
                onClicked: bar.submit()
            }
        }
    }

    // The open card.
    Item {
        id: card
        objectName: "askCard"
        width: Math.min(600, parent.width)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        height: header.height + conversation.height + followUp.height + 24
        visible: bar.opened
        opacity: bar.opened ? 1 : 0
        scale: bar.opened ? 1 : 0.96
        transformOrigin: Item.Bottom
        Behavior on opacity { NumberAnimation { duration: Theme.reduceMotion ? 150 : 300; easing.type: Easing.OutQuad } }
        Behavior on scale { NumberAnimation { duration: Theme.reduceMotion ? 150 : 300; easing.type: Easing.OutBack; easing.overshoot: 0.6 } }

        onVisibleChanged: {
            if (visible) {
                Qt.callLater(function() { bar.scrollToTarget(false); followUpField.forceActiveFocus() })
            }
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: -1.5
            radius: 23.5
            color: "transparent"
            border.width: 3
            border.color: Tokens.aiColor(0.35, 1)
            opacity: (bar.hovering || bar.fieldFocused ? 0.75 : 0.45) * (Tokens.dark ? 1.0 : 0.8)
        }
        GlassSurface {
            objectName: "askCardGlass"
            anchors.fill: parent
            glassStyle: "floating"
            radius: 22
            active: bar.pending
            Rectangle {
                anchors.fill: parent
                radius: 22
                color: Tokens.alpha(Tokens.canvas, 0.72)
            }
        }

        Item {
            id: header
            width: parent.width
            height: 16 + 24 + 10
            AgentOrb {
                id: cardOrb
                x: 22
                y: 16 + 2
                size: 20
                level: 0
                thinking: bar.pending
            }
            Text {
                objectName: "askCardTitle"
                anchors.left: cardOrb.right
                anchors.leftMargin: 10
                anchors.right: clearButton.visible ? clearButton.left : closeButton.left
                anchors.rightMargin: 8
                y: 16
                height: 24
                verticalAlignment: Text.AlignVCenter
                text: bar.pending ? "Reading the meeting…" : (bar.model ? bar.model.subjectLabel : "")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Typography.sized(14, Font.DemiBold)
                color: Tokens.floatingInk(1.0)
            }
            Text {
                id: clearButton
                objectName: "askClear"
                visible: bar.exchangeCount > 0 && !bar.pending
                anchors.right: closeButton.left
                anchors.rightMargin: 10
                y: 16
                height: 24
                verticalAlignment: Text.AlignVCenter
                text: "Clear"
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Medium)
                color: Tokens.floatingInk(0.6)
                Accessible.role: Accessible.Button
                Accessible.name: "Clear"
                Accessible.onPressAction: bar.model.clear()
                activeFocusOnTab: true
                Keys.onSpacePressed: bar.model.clear()
                Keys.onReturnPressed: bar.model.clear()
                FocusMark {}
                MouseArea {
                    id: clearArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bar.model.clear()
                }
                ShellToolTip {
                    shown: clearArea.containsMouse
                    text: "Forget these questions and answers"
                }
            }
            Rectangle {
                id: closeButton
                objectName: "askClose"
                anchors.right: parent.right
                anchors.rightMargin: 22
                y: 16
                width: 24
                height: 24
                radius: 12
                color: Tokens.floatingInk(0.1)
                Accessible.role: Accessible.Button
                Accessible.name: "Close"
                Accessible.onPressAction: bar.model.open = false
                activeFocusOnTab: true
                Keys.onSpacePressed: bar.model.open = false
                Keys.onReturnPressed: bar.model.open = false
                FocusMark {}
                Icon {
                    anchors.centerIn: parent
                    name: "chevron.down"
                    size: 10
                    color: Tokens.floatingInk(0.78)
                }
                MouseArea {
                    id: closeArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: bar.model.open = false
                }
                ShellToolTip {
                    shown: closeArea.containsMouse
                    text: "Close (Esc)"
                }
            }
        }

        Flickable {
            id: conversation
            objectName: "askConversation"
            anchors.top: header.bottom
            width: parent.width
            height: Math.min(420, contentHeight)
            clip: true
            contentWidth: width
            contentHeight: talk.implicitHeight + 12
            boundsBehavior: Flickable.StopAtBounds
            NumberAnimation { id: scroll; target: conversation; property: "contentY"; duration: 300; easing.type: Easing.OutQuad }

            Column {
                id: talk
                x: 22
                y: 6
                width: parent.width - 44
                spacing: 18

                Repeater {
                    model: bar.model ? bar.model.exchanges : []
                    delegate: Column {
                        id: exchange
                        required property var modelData
                        objectName: "askExchange"
                        width: talk.width
                        spacing: 10
                        QuestionBubble {
                            width: exchange.width
                            text: exchange.modelData.question
                            rightToLeft: bar.model.startsRightToLeft(exchange.modelData.question)
                        }
                        AnswerText {
                            width: exchange.width
                            panel: bar.model
                            text: exchange.modelData.answer
                        }
                        Row {
                            visible: exchange.modelData.times.length > 0
                            spacing: 6
                            Repeater {
                                model: exchange.modelData.times
                                delegate: Rectangle {
                                    id: chip
                                    required property var modelData
                                    objectName: "askTime"
                                    width: chipRow.implicitWidth + 16
                                    height: 22
                                    radius: 11
                                    color: Tokens.dark ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.08)
                                    border.width: 0.6
                                    border.color: Tokens.floatingInk(0.16)
                                    Accessible.role: Accessible.Button
                                    Accessible.name: modelData.label
                                    Accessible.onPressAction: bar.jump(modelData.seconds)
                                    activeFocusOnTab: true
                                    Keys.onSpacePressed: bar.jump(modelData.seconds)
                                    Keys.onReturnPressed: bar.jump(modelData.seconds)
                                    FocusMark {}
                                    Row {
                                        id: chipRow
                                        anchors.centerIn: parent
                                        spacing: 4
                                        Icon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: "text.quote"
                                            size: 9
                                            color: Tokens.floatingInk(0.8)
                                        }
                                        Text {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: chip.modelData.label
                                            textFormat: Text.PlainText
                                            font: Typography.sized(11, Font.Medium)
                                            color: Tokens.floatingInk(0.8)
                                        }
                                    }
                                    MouseArea {
                                        id: chipArea
                                        anchors.fill: parent
                                        hoverEnabled: true
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: bar.jump(chip.modelData.seconds)
                                    }
                                    ShellToolTip {
                                        shown: chipArea.containsMouse
                                        text: "Show this in the transcript"
                                    }
                                }
                            }
                        }
                    }
                    onCountChanged: Qt.callLater(function() { bar.scrollToTarget(true) })
                }
                Column {
                    objectName: "askPending"
                    visible: bar.pending
                    width: talk.width
                    spacing: 10
                    QuestionBubble {
                        width: parent.width
                        text: bar.model ? bar.model.pending : ""
                        rightToLeft: !!(bar.model && bar.model.startsRightToLeft(bar.model.pending))
                    }
                    SkeletonLines {
                        width: parent.width
                    }
                    onVisibleChanged: Qt.callLater(function() { bar.scrollToTarget(true) })
                }
                Row {
                    objectName: "askError"
                    visible: !!(bar.model && bar.model.error !== "")
                    width: talk.width
                    spacing: 8
                    Icon {
                        id: warningIcon
                        name: "exclamationmark.triangle.fill"
                        size: 13
                        color: Tokens.dark ? Qt.rgba(255 / 255, 211 / 255, 64 / 255, 1) : Qt.rgba(144 / 255, 86 / 255, 0, 1)
                    }
                    Text {
                        objectName: "askErrorText"
                        width: parent.width - warningIcon.width - 8
                        text: bar.model ? bar.model.error : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Typography.sized(13, Font.Normal)
                        color: Tokens.floatingInk(1.0)
                    }
                }
            }
        }

        Rectangle {
            id: followUp
            objectName: "askFollowUp"
            anchors.top: conversation.bottom
            anchors.topMargin: 8
            x: 18
            width: parent.width - 36
            height: 42
            radius: 21
            color: Tokens.dark ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.08)
            border.width: 0.6
            border.color: Tokens.floatingInk(followUpField.activeFocus ? 0.32 : 0.16)

            Item {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: followUpAction.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                height: 20
                Text {
                    objectName: "followUpPlaceholder"
                    anchors.fill: parent
                    visible: bar.input === ""
                    text: bar.exchangeCount === 0 ? (bar.model ? bar.model.subjectLabel + "…" : "") : "Ask a follow-up…"
                    textFormat: Text.PlainText
                    font: Typography.sized(14, Font.Normal)
                    color: Tokens.floatingInk(0.5)
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
                TextInput {
                    id: followUpField
                    objectName: "followUpField"
                    anchors.fill: parent
                    text: bar.input
                    onTextChanged: bar.input = text
                    font: Typography.sized(14, Font.Normal)
                    color: Tokens.floatingInk(1.0)
                    clip: true
                    selectByMouse: true
                    verticalAlignment: TextInput.AlignVCenter
                    horizontalAlignment: bar.inputRightToLeft ? TextInput.AlignRight : TextInput.AlignLeft
                    Accessible.role: Accessible.EditableText
                    Accessible.name: bar.model ? bar.model.subjectLabel : ""
                    activeFocusOnTab: true
                    Keys.onReturnPressed: (event) => { event.accepted = true; bar.submit() }
                    Keys.onEnterPressed: (event) => { event.accepted = true; bar.submit() }
                    Keys.onEscapePressed: bar.leave()
                }
            }
            Item {
                id: followUpAction
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                width: 30
                height: 30
                Rectangle {
                    objectName: "askStop"
                    visible: bar.pending
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    radius: 14
                    color: Tokens.dark ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.08)
                    Accessible.role: Accessible.Button
                    Accessible.name: "Stop"
                    Accessible.onPressAction: bar.model.stop()
                    activeFocusOnTab: true
                    Keys.onSpacePressed: bar.model.stop()
                    Keys.onReturnPressed: bar.model.stop()
                    FocusMark {}
                    Icon {
                        anchors.centerIn: parent
                        name: "stop.fill"
                        size: 10
                        color: Tokens.floatingInk(0.8)
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: bar.model.stop()
                    }
                }
                AskSendButton {
                    objectName: "followUpSend"
                    visible: !bar.pending
                    anchors.centerIn: parent
                    enabled: bar.sendable
                    onClicked: bar.submit()
                }
            }
        }
    }
}
