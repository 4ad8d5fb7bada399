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
    // The meeting island's state while meeting notes are taken; null otherwise.
    property QtObject meetingIsland: null
    // Animated pieces show their last frame, for stills.
    property bool snapshotMode: false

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
    readonly property bool agentRing: model.agent && processing && model.progress !== undefined
    readonly property bool reduceMotion: Theme.reduceMotion
    readonly property color ink: Tokens.floatingInk(1)

    // Where the pill draws, in the view's coordinates: the window takes clicks only there.
    readonly property rect inputRect: drawnRect(restingLoader.item ? restingLoader.item.inputRect : Qt.rect(0, 0, 0, 0))

    width: 820
    height: 160

    function drawnRect(resting) {
        const pieces = [activePill, timer, stopButton, successPill, messagePill, islandLoader, suggestionLoader]
        let left = Infinity, top = Infinity, right = -Infinity, bottom = -Infinity
        for (const piece of pieces) {
            // A piece about to fade in counts already.
            if (!piece.visible || (piece.opacity === 0 && piece.enterOpacity !== 0) || piece.width <= 0)
                continue
            const x = piece.x + stage.x, y = piece.y + stage.y
            left = Math.min(left, x)
            top = Math.min(top, y)
            right = Math.max(right, x + piece.width)
            // An entering piece rises from below its place, and grows inside it.
            bottom = Math.max(bottom, y + piece.height + Math.max(0, piece.enterRise || 0))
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
            opacity: enterOpacity * (root.landing ? (root.model.landsHidden ? 0 : 0.8) : 1)
            property real enterOpacity: 1
            property real enterScale: 1
            property real enterRise: 0
            transform: [
                Scale { origin.x: activePill.width / 2; origin.y: activePill.height; xScale: activePill.enterScale; yScale: activePill.enterScale },
                Translate { y: activePill.enterRise }
            ]
            // A morph out of a message keeps its place; a fresh start enters.
            function enter() {
                activeEntrance.kind = root.model.morphFromActive ? "none" : "pill"
                activeEntrance.restart()
            }
            onVisibleChanged: if (visible) enter()
            // The window is made afresh as the pill turns active, so the view starts visible.
            Component.onCompleted: if (visible) enter()
            PillEntrance { id: activeEntrance; snapshotMode: root.snapshotMode; target: activePill; curve: Motion.springFirm }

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
                            AgentOrb {
                                id: agentOrb
                                objectName: "agentOrb"
                                anchors.centerIn: parent
                                visible: root.model.agent && !root.agentRing
                                level: root.model.level
                                thinking: root.processing
                                size: 24
                                snapshotMode: root.snapshotMode
                                opacity: appear * (root.model.audioFlowing || root.processing ? 1 : 0.5)
                                // Comes in growing from 0.6 about its centre as it fades in.
                                property real appear: 1
                                scale: 0.6 + 0.4 * appear
                                onVisibleChanged: if (visible && !root.snapshotMode) orbIn.restart()
                                NumberAnimation { id: orbIn; target: agentOrb; property: "appear"; from: 0; to: 1; duration: root.reduceMotion ? 150 : 200; easing.type: Easing.OutQuad }
                            }
                            ProgressRing {
                                id: progressRing
                                objectName: "progressRing"
                                anchors.centerIn: parent
                                visible: root.agentRing
                                value: root.agentRing ? root.model.progress : 0
                                onVisibleChanged: if (visible && !root.snapshotMode) ringIn.restart()
                                NumberAnimation { id: ringIn; target: progressRing; property: "opacity"; from: 0; to: 1; duration: 150 }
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
                            AgentOrb {
                                objectName: "agentOrbSmall"
                                anchors.centerIn: parent
                                visible: root.model.agent
                                level: root.model.level
                                thinking: root.processing
                                size: 18
                                snapshotMode: root.snapshotMode
                            }
                        }
                        // Two lines at most, cut at the head so the newest words stay in view.
                        Item {
                            id: transcriptClip
                            anchors.verticalCenter: parent.verticalCenter
                            readonly property bool editing: root.processing && root.model.hasCorrection
                            width: editing ? editLoader.width : hug.width
                            height: editing ? editLoader.height : Math.min(hug.height, transcriptMetrics.height * 2)
                            clip: true
                            HugWidth {
                                id: hug
                                anchors.bottom: parent.bottom
                                maxWidth: 480
                                Text {
                                    objectName: "transcript"
                                    visible: !transcriptClip.editing
                                    text: root.viewModel.shownTranscript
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
                            // A new corrected text plays its edit afresh.
                            Loader {
                                id: editLoader
                                active: transcriptClip.editing
                                property string shownFor: root.model.corrected
                                onShownForChanged: if (item) item.replay()
                                sourceComponent: EditMomentView {
                                    objectName: "editMoment"
                                    segments: root.model.correctionSegments
                                    textColor: root.ink
                                    maxWidth: 480
                                    snapshotMode: root.snapshotMode
                                }
                            }
                            Shimmer {
                                objectName: "transcriptShimmer"
                                anchors.fill: parent
                                active: root.processing && root.model.corrected === "" && !transcriptClip.editing && !root.snapshotMode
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
                        running: timer.visible && !root.reduceMotion && !root.snapshotMode
                        loops: Animation.Infinite
                        NumberAnimation { to: 0.35; duration: 800; easing.type: Easing.InOutQuad }
                        NumberAnimation { to: 1; duration: 800; easing.type: Easing.InOutQuad }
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
            property real enterOpacity: 1
            property real enterScale: 1
            property real enterRise: 0
            opacity: enterOpacity
            scale: enterScale
            onVisibleChanged: if (visible) successEntrance.restart()
            PillEntrance { id: successEntrance; snapshotMode: root.snapshotMode; target: successPill; kind: "pop" }
            glassStyle: "pill"
            radius: -1
            Row {
                id: successRow
                anchors.centerIn: parent
                spacing: 7
                DrawnCheckmark {
                    objectName: "successCheck"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 13
                    height: 13
                    snapshotMode: root.snapshotMode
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
            x: -width / 2 + 4 * Math.sin(2 * Math.PI * shakes * shakeProgress)
            y: -height
            property real enterOpacity: 1
            property real enterScale: 1
            property real enterRise: 0
            opacity: enterOpacity
            transform: [
                Scale { origin.x: messagePill.width / 2; origin.y: messagePill.height; xScale: messagePill.enterScale; yScale: messagePill.enterScale },
                Translate { y: messagePill.enterRise }
            ]
            PillEntrance { id: messageEntrance; snapshotMode: root.snapshotMode; target: messagePill }
            glassStyle: tone === 2 ? "tinted" : "pill"
            tint: Tokens.danger
            radius: -1
            // Three swings of at most 4 px that end where they began; none under reduce motion.
            readonly property int shakes: root.reduceMotion ? 0 : 3
            property real shakeProgress: 0
            // The error's tinted glass is dark in either appearance: its words and symbol take
            // the dark appearance's colours.
            readonly property color textInk: tone === 2 ? Tokens.named("ink", true) : root.ink

            NumberAnimation {
                id: shaking
                target: messagePill
                property: "shakeProgress"
                from: 0
                to: 1
                duration: 250
                easing.type: Easing.BezierSpline
                easing.bezierCurve: [0.36, 0.07, 0.19, 0.97, 1, 1]
            }
            // Each new message enters; one out of the active pill fades in where it stands.
            Connections {
                target: root.model
                function onStateChanged() {
                    if (!root.message)
                        return
                    messageEntrance.kind = root.model.morphFromActive ? "fade" : "pill"
                    messageEntrance.restart()
                    if (root.kind === root.kError && !root.reduceMotion && !root.snapshotMode)
                        shaking.restart()
                }
            }
            Component.onCompleted: if (root.kind === root.kError && !root.reduceMotion && !root.snapshotMode) shaking.restart()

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

        PillEntrance { id: islandEntrance; snapshotMode: root.snapshotMode; target: islandLoader }
        PillEntrance { id: suggestionEntrance; snapshotMode: root.snapshotMode; target: suggestionLoader }

        Loader {
            id: islandLoader
            objectName: "islandLoader"
            active: root.kind === root.kMeeting && root.meetingIsland !== null
            visible: active
            x: -width / 2
            y: -height
            property real enterOpacity: 1
            property real enterScale: 1
            property real enterRise: 0
            opacity: enterOpacity
            transform: [
                Scale { origin.x: islandLoader.width / 2; origin.y: islandLoader.height; xScale: islandLoader.enterScale; yScale: islandLoader.enterScale },
                Translate { y: islandLoader.enterRise }
            ]
            onLoaded: islandEntrance.restart()
            sourceComponent: MeetingIslandView {
                island: root.meetingIsland
                snapshotMode: root.snapshotMode
            }
        }

        Loader {
            id: suggestionLoader
            objectName: "suggestionLoader"
            active: root.kind === root.kSuggestion
            visible: active
            x: -width / 2
            y: -height
            property real enterOpacity: 1
            property real enterScale: 1
            property real enterRise: 0
            opacity: enterOpacity
            transform: [
                Scale { origin.x: suggestionLoader.width / 2; origin.y: suggestionLoader.height; xScale: suggestionLoader.enterScale; yScale: suggestionLoader.enterScale },
                Translate { y: suggestionLoader.enterRise }
            ]
            onLoaded: suggestionEntrance.restart()
            sourceComponent: SuggestionPillView {
                app: root.model.message
                viewModel: root.viewModel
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
