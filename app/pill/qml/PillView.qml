import QtQuick
import Lumavert.Ui

// The pill at the bottom of its panel, in every state of the model. Labels, counters and the
// message's symbol come from the view model; this file only lays them out.
Item {
    id: root

    required property QtObject model
    required property QtObject viewModel
    // The resting pill's state, made afresh each time the pill comes to rest; null otherwise.
    property QtObject restingPill: null

    // PillModel.Kind in declaration order (QML reads only capitalised enumerators).
    readonly property int kListening: 0
    readonly property int kSuccess: 1
    readonly property int kNotice: 2
    readonly property int kError: 3
    readonly property int kMeeting: 4
    readonly property int kSuggestion: 5
    readonly property int kCelebration: 6
    readonly property int kIdleDot: 8
    readonly property int kProcessing: 9
    readonly property int kLanding: 10

    readonly property int kind: model.kind
    readonly property bool listening: kind === kListening
    readonly property bool processing: kind === kProcessing
    readonly property bool landing: kind === kLanding
    readonly property bool message: kind === kNotice || kind === kError || kind === kCelebration
    readonly property bool reduceMotion: Theme.reduceMotion
    readonly property color ink: Tokens.floatingInk(1)

    // Where the pill draws, in the view's coordinates: the window takes clicks only there.
    readonly property rect inputRect: drawnRect(restingLoader.item ? restingLoader.item.inputRect : Qt.rect(0, 0, 0, 0))

    width: 820
    height: 160

    function drawnRect(resting) {
        const pieces = [activePill, timer, stopButton, successPill, messagePill]
        let left = Infinity, top = Infinity, right = -Infinity, bottom = -Infinity
        for (const piece of pieces) {
            if (!piece.visible || piece.opacity === 0 || piece.width <= 0)
                continue
            const x = piece.x + stage.x, y = piece.y + stage.y
            left = Math.min(left, x)
            top = Math.min(top, y)
            right = Math.max(right, x + piece.width)
            bottom = Math.max(bottom, y + piece.height)
        }
        if (resting.width > 0) {
            const x = restingLoader.x + stage.x + resting.x, y = restingLoader.y + stage.y + resting.y
            left = Math.min(left, x)
            top = Math.min(top, y)
            right = Math.max(right, x + resting.width)
            bottom = Math.max(bottom, y + resting.height)
        }
        return left === Infinity ? Qt.rect(0, 0, 0, 0) : Qt.rect(left, top, right - left, bottom - top)
    }

    Item {
        id: stage
        objectName: "pill"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: 0
        height: 0

        Accessible.role: Accessible.StatusBar
        Accessible.name: root.viewModel.accessibilityLabel

        // The active row: the pill, the hands-free timer hung off its left and the stop
        // button off its right, neither moving the pill from the centre.
        Item {
            id: activePill
            objectName: "activePill"
            visible: root.model.active
            width: root.landing ? 40 : Math.max(108, inner.implicitWidth)
            height: root.landing ? 8 : Math.max(36, inner.implicitHeight)
            x: -width / 2
            y: -height
            opacity: root.landing ? (root.model.landsHidden ? 0 : 0.8) : 1

            // A new window starts at its size; later changes of content animate.
            property bool settled: false
            Timer { interval: 300; running: true; onTriggered: activePill.settled = true }

            Behavior on width { enabled: activePill.settled && !root.reduceMotion; NumberAnimation { duration: 260; easing.type: Easing.OutCubic } }
            Behavior on height { enabled: activePill.settled && !root.reduceMotion; NumberAnimation { duration: 260; easing.type: Easing.OutCubic } }

            GlassSurface {
                objectName: "activeGlass"
                anchors.fill: parent
                glassStyle: root.landing ? "pillPlain" : "pill"
                radius: root.viewModel.cornerRadius
            }
            PillGlow {
                objectName: "activeGlow"
                anchors.fill: parent
                radius: root.viewModel.cornerRadius
                speed: 60
                dimmed: root.landing
                active: root.listening || root.landing || (root.processing && !root.model.hasCorrection)
            }
            Rectangle {
                objectName: "landingBar"
                anchors.fill: parent
                radius: root.viewModel.cornerRadius
                color: Qt.rgba(0.11, 0.11, 0.11, 0.94)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.55)
                opacity: root.landing ? 1 : 0
            }
            // While the pill grows its content stays inside the shape.
            Item {
                anchors.fill: parent
                clip: true
                Item {
                    id: inner
                    anchors.centerIn: parent
                    readonly property bool transcriptShown: root.viewModel.shownTranscript !== ""
                    implicitWidth: transcriptShown ? transcriptRow.width + 32 : compactRow.width + (root.viewModel.hasStatusLabel ? 16 : 0)
                    implicitHeight: transcriptShown ? transcriptRow.height + 18 : 36
                    width: implicitWidth
                    height: implicitHeight
                    opacity: root.landing ? 0 : 1
                    Behavior on opacity { NumberAnimation { duration: root.reduceMotion ? 150 : 80 } }

                    Row {
                        id: compactRow
                        objectName: "compactRow"
                        visible: !inner.transcriptShown
                        anchors.verticalCenter: parent.verticalCenter
                        x: 0
                        spacing: 8
                        leftPadding: root.model.agent ? 8 : (root.viewModel.hasStatusLabel ? 12 : 0)

                        Item {
                            objectName: "leadingGraphic"
                            width: root.model.agent ? 30 : (root.viewModel.hasStatusLabel ? 26 : 108)
                            height: 36
                            LumavertWaveform {
                                objectName: "waveform"
                                anchors.centerIn: parent
                                visible: !root.model.agent && root.listening
                                level: root.model.level
                                // Beside a label the frame is too narrow for thirteen bars.
                                bars: root.viewModel.hasStatusLabel ? 5 : 13
                                barWidth: 2; gap: 3; minHeight: 3; maxHeight: 18
                                opacity: root.model.audioFlowing ? 1 : 0.35
                                Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
                            }
                            ThinkingDots {
                                objectName: "thinkingDots"
                                anchors.centerIn: parent
                                visible: !root.model.agent && root.processing
                            }
                            LumavertMark {
                                objectName: "agentMark"
                                anchors.centerIn: parent
                                visible: root.model.agent
                                width: 24
                                height: 24
                                opacity: root.model.audioFlowing || root.processing ? 1 : 0.5
                            }
                        }
                        Text {
                            objectName: "statusLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: root.viewModel.hasStatusLabel
                            text: root.viewModel.statusLabel
                            textFormat: Text.PlainText
                            font: Typography.body
                            color: root.ink
                        }
                    }
                    Row {
                        id: transcriptRow
                        objectName: "transcriptRow"
                        visible: inner.transcriptShown
                        anchors.centerIn: parent
                        spacing: 8

                        Item {
                            width: 22
                            height: Math.max(18, transcriptClip.height)
                            LumavertWaveform {
                                anchors.centerIn: parent
                                visible: !root.model.agent && root.listening
                                level: root.model.level
                                bars: 5; barWidth: 2; gap: 3; minHeight: 3; maxHeight: 14
                            }
                            ThinkingDots {
                                anchors.centerIn: parent
                                scale: 0.8
                                visible: !root.model.agent && root.processing
                            }
                            LumavertMark {
                                anchors.centerIn: parent
                                visible: root.model.agent
                                width: 18
                                height: 18
                            }
                        }
                        // Two lines at most, cut at the head so the newest words stay in view.
                        Item {
                            id: transcriptClip
                            anchors.verticalCenter: parent.verticalCenter
                            width: hug.width
                            height: Math.min(hug.height, transcriptMetrics.height * 2)
                            clip: true
                            HugWidth {
                                id: hug
                                anchors.bottom: parent.bottom
                                maxWidth: 480
                                Text {
                                    objectName: "transcript"
                                    text: root.processing && root.model.hasCorrection ? root.model.corrected : root.viewModel.shownTranscript
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font: Typography.body
                                    color: root.ink
                                    horizontalAlignment: root.viewModel.transcriptRightToLeft ? Text.AlignRight : Text.AlignLeft
                                    Accessible.ignored: true
                                }
                            }
                            FontMetrics {
                                id: transcriptMetrics
                                font: Typography.body
                            }
                        }
                    }
                }
            }
        }

        GlassSurface {
            id: timer
            objectName: "handsFreeTimer"
            visible: root.listening && root.model.locked
            width: timerRow.implicitWidth + 24
            height: 36
            x: activePill.x - 10 - width
            y: -height
            glassStyle: "pill"
            radius: -1
            Row {
                id: timerRow
                anchors.centerIn: parent
                spacing: 6
                Rectangle {
                    objectName: "timerDot"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 6
                    radius: 3
                    color: root.viewModel.timerEnding ? Tokens.warning : Tokens.danger
                    SequentialAnimation on opacity {
                        running: timer.visible && !root.reduceMotion
                        loops: Animation.Infinite
                        NumberAnimation { to: 0.35; duration: 700; easing.type: Easing.InOutSine }
                        NumberAnimation { to: 1; duration: 700; easing.type: Easing.InOutSine }
                    }
                }
                Text {
                    objectName: "timerText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.viewModel.timerText
                    textFormat: Text.PlainText
                    font: Typography.smallNumber
                    color: root.viewModel.timerEnding ? Tokens.warning : root.ink
                }
            }
        }

        GlassSurface {
            id: stopButton
            objectName: "stopButton"
            visible: root.listening && root.model.locked
            width: 36
            height: 36
            x: activePill.x + activePill.width + 10
            y: -height
            glassStyle: "pill"
            radius: -1
            Accessible.role: Accessible.Button
            Accessible.name: "Stop dictation and insert text"
            Accessible.description: "Stop and insert · Esc to discard"
            Accessible.onPressAction: root.viewModel.pressStop()
            Rectangle {
                objectName: "stopSquare"
                anchors.centerIn: parent
                width: 10
                height: 10
                radius: 2.5
                color: Tokens.danger
            }
            MouseArea {
                anchors.fill: parent
                // A round hit shape.
                containmentMask: QtObject {
                    function contains(point: point) : bool {
                        return Math.hypot(point.x - 18, point.y - 18) <= 18
                    }
                }
                onClicked: root.viewModel.pressStop()
            }
        }

        GlassSurface {
            id: successPill
            objectName: "successPill"
            readonly property bool counted: root.viewModel.successText !== ""
            visible: root.kind === root.kSuccess
            width: Math.max(36, successRow.implicitWidth + (counted ? 28 : 0))
            height: 36
            x: -width / 2
            y: -height
            glassStyle: "pill"
            radius: -1
            Row {
                id: successRow
                anchors.centerIn: parent
                spacing: 7
                Icon {
                    objectName: "successCheck"
                    anchors.verticalCenter: parent.verticalCenter
                    name: "checkmark"
                    size: 13
                    color: root.ink
                }
                Text {
                    objectName: "wordCount"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: successPill.counted
                    text: root.viewModel.successText
                    textFormat: Text.PlainText
                    font: Typography.smallNumber
                    color: root.ink
                }
            }
        }

        GlassSurface {
            id: messagePill
            objectName: "messagePill"
            readonly property int tone: root.viewModel.messageTone
            visible: root.message
            width: messageRow.implicitWidth + 32 - (actionButton.visible ? 6 : 0)
            height: Math.max(36, messageRow.implicitHeight + 12)
            x: -width / 2 + shake
            y: -height
            glassStyle: tone === 2 ? "tinted" : "pill"
            tint: Tokens.danger
            radius: -1
            property real shake: 0
            // The error's tinted glass is dark in either appearance: its words and symbol take
            // the dark appearance's colours.
            readonly property color textInk: tone === 2 ? Tokens.named("ink", true) : root.ink

            SequentialAnimation {
                id: shaking
                loops: 3
                NumberAnimation { target: messagePill; property: "shake"; to: 6; duration: 50 }
                NumberAnimation { target: messagePill; property: "shake"; to: -6; duration: 100 }
                NumberAnimation { target: messagePill; property: "shake"; to: 0; duration: 50 }
            }
            Connections {
                target: root.model
                function onStateChanged() {
                    if (root.kind === root.kError && !root.reduceMotion)
                        shaking.restart()
                }
            }

            Row {
                id: messageRow
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Icon {
                    objectName: "messageSymbol"
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.viewModel.messageSymbol
                    size: 14
                    color: messagePill.tone === 2 ? Tokens.named("danger", true) : (messagePill.tone === 1 ? Tokens.warning : root.ink)
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Text {
                        objectName: "messageText"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: text !== ""
                        text: root.viewModel.messageBefore
                        textFormat: Text.PlainText
                        font: Typography.body
                        color: messagePill.textInk
                    }
                    Keycap {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.viewModel.messageHasKeycap
                        label: root.viewModel.messageKeycap
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: text !== ""
                        text: root.viewModel.messageAfter
                        textFormat: Text.PlainText
                        font: Typography.body
                        color: messagePill.textInk
                    }
                }
                Rectangle {
                    id: actionButton
                    objectName: "actionButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.model.actionRaw !== ""
                    width: actionTitle.implicitWidth + 20
                    height: Math.max(24, actionTitle.implicitHeight + 6)
                    radius: height / 2
                    color: Tokens.accentFill(Theme.pillStyle)
                    Accessible.role: Accessible.Button
                    Accessible.name: root.model.actionTitle
                    Accessible.onPressAction: root.viewModel.pressAction()
                    Text {
                        id: actionTitle
                        anchors.centerIn: parent
                        text: root.model.actionTitle
                        textFormat: Text.PlainText
                        font: Typography.bodyStrong
                        color: messagePill.textInk
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.viewModel.pressAction()
                    }
                }
            }
            HoverHandler {
                enabled: root.kind === root.kCelebration
                onHoveredChanged: root.model.hovered = hovered
            }
        }

        Loader {
            id: restingLoader
            active: root.kind === root.kIdleDot && root.restingPill !== null
            x: -width / 2
            y: -height
            sourceComponent: RestingPillView {
                pill: root.restingPill
            }
        }
    }
}
