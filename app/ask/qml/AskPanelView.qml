import QtQuick
import Lumavert.Ui

// The Ask card: it grows out of a small orb of the accent colours at the bottom of its window,
// shows its header, the conversation and the follow-up field, and shrinks back into the orb.
// Where a compositor runs the card sits inside a clear margin for its shadow; without one the
// window is the card's size and shaped to what is drawn. The card is opaque either way.
Item {
    id: view

    property QtObject panel
    readonly property QtObject motion: panel ? panel.motion : null
    readonly property QtObject panelWindow: Window.window
    readonly property bool composited: !panelWindow || panelWindow.composited !== false
    readonly property real margin: panelWindow && panelWindow.margin !== undefined
        ? panelWindow.margin : 44
    readonly property real orb: 28
    readonly property real radius: 22
    property bool hovering: hover.hovered

    // The morph from orb (0) to card (1): the width arrives first, the height lags behind,
    // and the corners square off early.
    readonly property real progress: Math.max(0, presentedValue.value)
    readonly property real drawnWidth: orb + (cardWidth.value - orb) * Math.min(progress / 0.7, 1)
    readonly property real drawnHeight: orb + (cardHeight.value - orb) * Math.pow(Math.min(progress, 1), 1.6)
    readonly property real drawnRadius: Math.min(orb / 2 + (radius - orb / 2) * Math.min(1.4 * progress, 1),
                                                 drawnHeight / 2)

    function focusField() { field.forceActiveFocus() }

    anchors.fill: parent

    MotionValue { id: presentedValue; value: 0 }
    MotionValue { id: contentValue; value: 0 }
    MotionValue { id: cardWidth; value: 560 }
    MotionValue { id: cardHeight; value: 200 }
    Connections {
        target: view.motion
        function onPresentedChanged() { presentedValue.go(view.motion.presented ? 1 : 0, view.motion.presentedCurve) }
        function onContentShownChanged() { contentValue.go(view.motion.contentShown ? 1 : 0, view.motion.contentCurve) }
        function onCardChanged() {
            cardWidth.go(view.motion.card.width, view.motion.cardCurve)
            cardHeight.go(view.motion.card.height, view.motion.cardCurve)
        }
    }
    Component.onCompleted: {
        if (!motion)
            return
        presentedValue.value = motion.presented ? 1 : 0
        contentValue.value = motion.contentShown ? 1 : 0
        cardWidth.value = motion.card.width
        cardHeight.value = motion.card.height
    }
    Connections {
        target: view.panel
        function onFocusRequested() { view.focusField() }
    }

    HoverHandler { id: hover }

    Shortcut {
        sequence: "Escape"
        onActivated: view.panel.thinking ? view.panel.stop() : view.panel.close()
    }
    Shortcut {
        sequence: "Ctrl+Shift+C"
        enabled: view.panel !== null && view.panel.canCopy
        onActivated: view.panel.copyAnswer()
    }

    // The drawn card, bottom-centred: it grows upwards.
    Item {
        id: card
        objectName: "card"
        width: view.drawnWidth
        height: view.drawnHeight
        x: (view.width - width) / 2
        y: view.height - view.margin - height
        onXChanged: view.reportDrawn()
        onYChanged: view.reportDrawn()
        onWidthChanged: view.reportDrawn()
        onHeightChanged: view.reportDrawn()

        // Under the glass also where a compositor runs: none here blurs what is behind, and the
        // text of the window behind would show through the header.
        Rectangle {
            objectName: "cardBacking"
            anchors.fill: parent
            radius: view.drawnRadius
            color: Tokens.surface
        }
        // Its shadow and its rim: the rim shows with the content, and takes its fast turn while
        // an answer comes.
        GlassSurface {
            objectName: "cardGlass"
            anchors.fill: parent
            glassStyle: "floating"
            radius: view.drawnRadius
            active: view.panel !== null && view.panel.busy
            living: true
            edgeOpacity: contentValue.value
        }
        // The orb's sweep of accent colours, gone as the card opens.
        Rectangle {
            objectName: "orbSweep"
            anchors.fill: parent
            radius: view.drawnRadius
            opacity: 1 - Math.min(1, view.progress)
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Tokens.aiColor(0, 1) }
                GradientStop { position: 0.5; color: Tokens.aiColor(0.5, 1) }
                GradientStop { position: 1; color: Tokens.aiColor(1, 1) }
            }
        }
        // The content is laid out at its final height and shows from the bottom as the card grows.
        Item {
            anchors.fill: parent
            clip: true

            Item {
                id: content
                objectName: "content"
                width: 560
                height: view.motion ? view.motion.target.height : 200
                x: (card.width - width) / 2
                y: card.height - height + (1 - contentValue.value) * 6
                opacity: contentValue.value
                enabled: view.motion !== null && view.motion.contentShown

                // Header.
                Item {
                    id: header
                    objectName: "header"
                    width: parent.width
                    height: 64

                    AgentOrb {
                        id: agentOrb
                        x: 22
                        y: 18 + (34 - height) / 2
                        size: 20
                        level: 0
                        thinking: view.panel !== null && view.panel.busy
                    }
                    Column {
                        anchors.left: agentOrb.right
                        anchors.leftMargin: 10
                        anchors.right: close.left
                        anchors.rightMargin: 8
                        y: 18 + (34 - height) / 2
                        spacing: 1
                        Text {
                            objectName: "statusTitle"
                            width: parent.width
                            text: view.panel ? view.panel.statusTitle : ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Typography.sized(14, Font.DemiBold)
                            color: Tokens.floatingInk(1.0)
                        }
                        Text {
                            objectName: "subtitle"
                            width: parent.width
                            visible: text !== ""
                            text: view.panel ? view.panel.subtitle : ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Typography.sized(12, Font.Normal)
                            color: Tokens.floatingInk(0.6)
                        }
                    }
                    Rectangle {
                        id: close
                        objectName: "close"
                        anchors.right: parent.right
                        anchors.rightMargin: 22
                        y: 18 + (34 - height) / 2
                        width: 22
                        height: 22
                        radius: 11
                        color: Tokens.floatingInk(view.hovering ? 0.16 : 0.1)
                        Accessible.role: Accessible.Button
                        Accessible.name: "Close"
                        Accessible.onPressAction: view.panel.close()
                        activeFocusOnTab: true
                        Keys.onSpacePressed: view.panel.close()
                        Keys.onReturnPressed: view.panel.close()
                        FocusMark {}
                        Behavior on color { ColorAnimation { duration: 150 } }
                        Icon {
                            anchors.centerIn: parent
                            name: "xmark"
                            size: 10
                            color: Tokens.floatingInk(0.78)
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: view.panel.close()
                        }
                    }
                }

                // The conversation.
                Flickable {
                    id: conversation
                    objectName: "conversation"
                    anchors.top: header.bottom
                    anchors.bottom: bottom.top
                    width: parent.width
                    clip: true
                    contentWidth: width
                    contentHeight: exchanges.implicitHeight + 10
                    boundsBehavior: Flickable.StopAtBounds
                    onContentHeightChanged: if (view.panel) view.panel.reportHeight(contentHeight)

                    Column {
                        id: exchanges
                        x: 22
                        width: parent.width - 44
                        spacing: 18

                        Repeater {
                            id: rows
                            model: view.panel ? view.panel.exchanges : null
                            delegate: ExchangeView {
                                required property int index
                                width: exchanges.width
                                panel: view.panel
                                isLast: index === rows.count - 1
                                thinking: view.panel.thinking
                            }
                            onCountChanged: if (count > 0) Qt.callLater(view.scrollToLast)
                        }
                        Text {
                            objectName: "costNote"
                            width: parent.width
                            visible: view.panel !== null && view.panel.showCostNote
                            text: "Answers can search Google on your key (shared with anything else using it; 5,000 free searches a month on paid keys)."
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Typography.sized(11, Font.Normal)
                            color: Tokens.floatingInk(0.6)
                        }
                    }
                    NumberAnimation { id: scroll; target: conversation; property: "contentY"; duration: 300; easing.type: Easing.OutQuad }
                }

                // The action row and the follow-up field.
                Column {
                    id: bottom
                    objectName: "bottom"
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 18
                    x: 22
                    width: parent.width - 44
                    spacing: 10

                    Row {
                        objectName: "actionRow"
                        visible: view.panel !== null && view.panel.hasActionRow
                        height: 30
                        spacing: 8
                        PillButton {
                            objectName: "copyAnswer"
                            visible: view.panel !== null && view.panel.canCopy
                            text: "Copy"
                            systemImage: "doc.on.doc"
                            onClicked: view.panel.copyAnswer()
                        }
                        PillButton {
                            objectName: "insertAnswer"
                            visible: view.panel !== null && view.panel.canInsert
                            text: "Insert"
                            systemImage: "return"
                            filled: true
                            onClicked: view.panel.insertAnswer()
                        }
                        PillButton {
                            objectName: "stopAnswer"
                            visible: view.panel !== null && view.panel.canStop
                            text: "Stop"
                            systemImage: "stop.fill"
                            onClicked: view.panel.stop()
                        }
                    }
                    Rectangle {
                        objectName: "inputCapsule"
                        width: parent.width
                        height: 40
                        radius: 20
                        color: Tokens.floatingInk(Tokens.dark ? 0.12 : 0.08)
                        border.width: 0.6
                        border.color: Tokens.floatingInk(field.activeFocus ? 0.32 : 0.16)

                        TextInput {
                            id: field
                            objectName: "followUp"
                            readonly property bool rightToLeft: view.panel ? view.panel.startsRightToLeft(text) : false
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.right: send.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            clip: true
                            font: Typography.sized(14, Font.Normal)
                            color: Tokens.floatingInk(1.0)
                            selectionColor: Tokens.selection
                            selectByMouse: true
                            horizontalAlignment: rightToLeft ? TextInput.AlignRight : TextInput.AlignLeft
                            Accessible.role: Accessible.EditableText
                            activeFocusOnTab: true
                            Accessible.name: placeholder.text
                            Keys.onReturnPressed: (event) => { event.accepted = true; view.sendFollowUp() }
                            Keys.onEnterPressed: (event) => { event.accepted = true; view.sendFollowUp() }

                            Text {
                                id: placeholder
                                objectName: "placeholder"
                                anchors.fill: parent
                                visible: field.text === ""
                                text: view.panel ? view.panel.placeholder : ""
                                textFormat: Text.PlainText
                                font: field.font
                                color: Tokens.floatingInk(0.5)
                                elide: Text.ElideRight
                            }
                            // A click in the field gives the panel the keyboard.
                            TapHandler {
                                onTapped: view.panel.focusField()
                            }
                        }
                        Rectangle {
                            id: send
                            objectName: "sendFollowUp"
                            readonly property bool usable: field.text !== "" && view.panel !== null && !view.panel.thinking
                            anchors.right: parent.right
                            anchors.rightMargin: 6
                            anchors.verticalCenter: parent.verticalCenter
                            width: 28
                            height: 28
                            radius: 14
                            color: usable ? Tokens.primary : Tokens.floatingInk(0.3)
                            Accessible.role: Accessible.Button
                            Accessible.name: "Send follow-up"
                            Accessible.onPressAction: view.sendFollowUp()
                            activeFocusOnTab: true
                            Keys.onSpacePressed: view.sendFollowUp()
                            Keys.onReturnPressed: view.sendFollowUp()
                            FocusMark {}
                            Icon {
                                anchors.centerIn: parent
                                name: "arrow.up"
                                size: 13
                                color: send.usable ? Tokens.inkOnPrimary : "white"
                            }
                            MouseArea {
                                anchors.fill: parent
                                enabled: send.usable
                                onClicked: view.sendFollowUp()
                            }
                        }
                    }
                }
            }
        }
    }

    function sendFollowUp() {
        if (field.text === "" || !panel || panel.thinking)
            return
        const text = field.text
        field.text = ""
        panel.send(text)
    }

    function scrollToLast() {
        if (rows.count === 0)
            return
        const last = rows.itemAt(rows.count - 1)
        if (!last)
            return
        const top = Math.max(0, Math.min(last.y, conversation.contentHeight - conversation.height))
        if (Theme.reduceMotion) {
            conversation.contentY = top
            return
        }
        scroll.to = top
        scroll.restart()
    }

    function reportDrawn() {
        if (panelWindow && panelWindow.setDrawn !== undefined)
            panelWindow.setDrawn(Qt.rect(card.x, card.y, card.width, card.height), drawnRadius)
    }

    Connections {
        target: view.panel
        // The chrome below the conversation changes with the action row.
        function onChanged() { view.panel.reportHeight(conversation.contentHeight) }
    }
}
