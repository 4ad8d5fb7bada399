import QtQuick
import Lumavert.App
import Lumavert.Ui

// The pill at the bottom of its panel, in every state of the model. Labels, counters and the
// message's symbol come from the view model; this file only lays them out and moves them in and
// out. A piece on its way out keeps what it showed and takes no clicks.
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

    readonly property int kind: model.kind
    readonly property bool listening: kind === PillModel.Listening
    readonly property bool processing: kind === PillModel.Processing
    readonly property bool landing: kind === PillModel.Landing
    readonly property bool message: kind === PillModel.Notice || kind === PillModel.Error || kind === PillModel.Celebration
    readonly property bool reduceMotion: Theme.reduceMotion
    readonly property color ink: Tokens.floatingInk(1)

    // The animation of a change of state, chosen by the new state; pieces coming in and going
    // out follow it.
    readonly property var stateCurve: reduceMotion ? Motion.easeInOutShort
        : (listening || processing) ? Motion.springFirm
        : (kind === PillModel.Hidden || kind === PillModel.IdleDot) ? ({ duration: 140, type: Easing.OutQuad, curve: [] })
        : landing ? Motion.springCritical
        : Motion.springGentle

    // What the active pill shows. It follows the model while the pill is active and keeps its
    // last look while the pill fades out, so a leaving pill does not turn into another shape.
    // Its first values are the model's as the view is made.
    QtObject {
        id: look
        property int kind: root.model.kind
        property bool locked: root.model.locked
        property bool agent: root.model.agent
        property bool ring: root.model.agent && root.model.kind === PillModel.Processing && root.model.progress !== undefined
        property real progress: ring ? root.model.progress : 0
        property bool hasCorrection: root.model.hasCorrection
        property string corrected: root.model.corrected
        property bool landsHidden: root.model.landsHidden
        property string transcript: root.viewModel.shownTranscript
        property bool rightToLeft: root.viewModel.transcriptRightToLeft
        property string statusLabel: root.viewModel.statusLabel
        property bool hasStatusLabel: root.viewModel.hasStatusLabel
        property real cornerRadius: root.viewModel.cornerRadius
        readonly property bool listening: kind === PillModel.Listening
        readonly property bool processing: kind === PillModel.Processing
        readonly property bool landing: kind === PillModel.Landing
    }
    function followActive() {
        if (!model.active)
            return
        look.kind = model.kind
        look.locked = model.locked
        look.agent = model.agent
        look.ring = model.agent && model.kind === PillModel.Processing && model.progress !== undefined
        look.progress = look.ring ? model.progress : look.progress
        look.hasCorrection = model.hasCorrection
        look.corrected = model.corrected
        look.landsHidden = model.landsHidden
        look.transcript = viewModel.shownTranscript
        look.rightToLeft = viewModel.transcriptRightToLeft
        // The last words stay while the label fades out.
        if (viewModel.hasStatusLabel)
            look.statusLabel = viewModel.statusLabel
        look.hasStatusLabel = viewModel.hasStatusLabel
        look.cornerRadius = viewModel.cornerRadius
    }

    // The hands-free timer keeps its last count while it goes.
    QtObject {
        id: timerLook
        property string text: root.viewModel.timerText
        property bool ending: root.viewModel.timerEnding
    }
    function followTimer() {
        if (!(model.kind === PillModel.Listening && model.locked))
            return
        timerLook.text = viewModel.timerText
        timerLook.ending = viewModel.timerEnding
    }

    // Messages take turns between two pills, so a new kind of message comes in while the last
    // one goes; a new text of the same kind changes in place.
    property int messageSlot: 0
    property int messageKind: model.kind === PillModel.Notice || model.kind === PillModel.Error || model.kind === PillModel.Celebration ? model.kind : -1
    function followMessage() {
        // The model itself, not bindings that may not have caught up yet.
        const k = model.kind
        const now = k === PillModel.Notice || k === PillModel.Error || k === PillModel.Celebration ? k : -1
        if (now !== messageKind) {
            if (now !== -1 && messageKind !== -1)
                root.messageSlot = 1 - messageSlot
        }
        // Also ends the first value's binding: from here on only this follows the model.
        root.messageKind = now
        const slot = messageSlot === 0 ? messageA : messageB
        slot.follow()
        if (slot.entering && now === PillModel.Error && !reduceMotion && !snapshotMode)
            slot.shake()
        slot.entering = false
    }

    // The call offer keeps its application's name while it goes.
    property string suggestionApp: model.kind === PillModel.Suggestion ? model.message : ""
    function followSuggestion() {
        if (model.kind === PillModel.Suggestion)
            root.suggestionApp = model.message
    }

    // The success pill keeps its count while it goes.
    property string successCount: viewModel.successText
    function followSuccess() {
        if (model.kind === PillModel.Success)
            root.successCount = viewModel.successText
    }

    function followAll() {
        followActive()
        followSuccess()
        followTimer()
        followMessage()
        followSuggestion()
    }
    // A new state is taken at once. Other changes are taken a turn later, with whatever the
    // controller writes beside them, so a piece that is about to leave never shows a value
    // meant for what comes next (an action, a cleared transcript).
    Connections {
        target: root.model
        function onStateChanged() { root.followAll() }
    }
    Connections {
        target: root.viewModel
        function onChanged() {
            if (!followLater.running)
                followLater.start()
        }
    }
    // Dies with the view, so a view dropped with its window follows nothing afterwards.
    Timer {
        id: followLater
        interval: 0
        onTriggered: root.followAll()
    }
    Component.onCompleted: followAll()

    // Where the pill draws, in the view's coordinates: the window takes clicks only there.
    readonly property rect inputRect: drawnRect(restingLoader.item ? restingLoader.item.inputRect : Qt.rect(0, 0, 0, 0))

    // The pieces it draws, each with its corner radius: where no compositor blends clear
    // pixels, the window is cut to them. Pieces fading out still count.
    readonly property var drawnShapes: shapesOf(restingLoader.item ? restingLoader.item.inputRect : Qt.rect(0, 0, 0, 0))

    width: 820
    height: 160

    function shapesOf(resting) {
        const pieces = [activePill, timer, stopButton, successPill, messageA, messageB, islandLoader, suggestionLoader]
        const shapes = []
        for (const piece of pieces) {
            if (!piece.visible || piece.opacity === 0 || piece.width <= 0 || piece.height <= 0)
                continue
            const height = piece.height + Math.max(0, piece.enterRise || 0)
            shapes.push({ x: piece.x + stage.x, y: piece.y + stage.y, width: piece.width, height: height,
                radius: piece === activePill ? look.cornerRadius : Math.min(piece.width, piece.height) / 2 })
        }
        if (resting.width > 0)
            shapes.push({ x: restingLoader.x + stage.x + resting.x, y: restingLoader.y + stage.y + resting.y,
                width: resting.width, height: resting.height, radius: Math.min(resting.width, resting.height) / 2 })
        return shapes
    }

    function drawnRect(resting) {
        const pieces = [activePill, timer, stopButton, successPill, messageA, messageB, islandLoader, suggestionLoader]
        let left = Infinity, top = Infinity, right = -Infinity, bottom = -Infinity
        for (const piece of pieces) {
            // A piece on its way out takes no clicks; one about to fade in counts already.
            if (!piece.visible || piece.leaving || (piece.opacity === 0 && piece.enterOpacity !== 0) || piece.width <= 0)
                continue
            const x = piece.x + stage.x, y = piece.y + stage.y
            left = Math.min(left, x)
            top = Math.min(top, y)
            right = Math.max(right, x + piece.width)
            // An entering piece rises from below its place, and grows inside it.
            bottom = Math.max(bottom, y + piece.height + Math.max(0, piece.enterRise))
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
            readonly property alias leaving: activePresence.leaving
            readonly property real enterOpacity: activePresence.fade
            readonly property real enterScale: activePresence.grow
            readonly property real enterRise: activePresence.rise
            visible: activePresence.present
            enabled: !leaving
            width: look.landing ? 40 : Math.max(108, inner.implicitWidth)
            height: look.landing ? 8 : Math.max(36, inner.implicitHeight)
            x: -width / 2
            y: -height
            opacity: enterOpacity * (look.landing ? (look.landsHidden ? 0 : 0.8) : 1)
            transform: [
                Scale { origin.x: activePill.width / 2; origin.y: activePill.height; xScale: activePill.enterScale; yScale: activePill.enterScale },
                Translate { y: activePill.enterRise }
            ]
            // A morph out of a message keeps its place; a fresh start enters. It leaves by
            // fading. The window is made afresh as the pill turns active, so the view starts
            // with the pill there and plays its entrance.
            PillPresence {
                id: activePresence
                shown: root.model.active
                entrance: root.model.morphFromActive ? "none" : "pill"
                exit: "fade"
                curve: root.stateCurve
                enterAtStart: true
                snapshotMode: root.snapshotMode
            }

            // A new window starts at its size; later changes of content animate.
            property bool settled: false
            Timer { interval: 300; running: true; onTriggered: activePill.settled = true }

            Behavior on width { enabled: activePill.settled && !root.reduceMotion; NumberAnimation { duration: 260; easing.type: Easing.OutCubic } }
            Behavior on height { enabled: activePill.settled && !root.reduceMotion; NumberAnimation { duration: 260; easing.type: Easing.OutCubic } }

            GlassSurface {
                objectName: "activeGlass"
                anchors.fill: parent
                glassStyle: look.landing ? "pillPlain" : "pill"
                radius: look.cornerRadius
            }
            PillGlow {
                objectName: "activeGlow"
                anchors.fill: parent
                radius: look.cornerRadius
                speed: 60
                dimmed: look.landing
                active: look.listening || look.landing || (look.processing && !look.hasCorrection)
            }
            Rectangle {
                objectName: "landingBar"
                anchors.fill: parent
                radius: look.cornerRadius
                color: Qt.rgba(0.11, 0.11, 0.11, 0.94)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.55)
                opacity: look.landing ? 1 : 0
            }
            // While the pill grows its content stays inside the shape.
            Item {
                anchors.fill: parent
                clip: true
                Item {
                    id: inner
                    anchors.centerIn: parent
                    readonly property bool transcriptShown: look.transcript !== ""
                    implicitWidth: transcriptShown ? transcriptRow.width + 32 : compactRow.width + (look.hasStatusLabel ? 16 : 0)
                    implicitHeight: transcriptShown ? transcriptRow.height + 18 : 36
                    width: implicitWidth
                    height: implicitHeight
                    opacity: look.landing ? 0 : 1
                    Behavior on opacity { NumberAnimation { duration: root.reduceMotion ? 150 : 80; easing.type: root.reduceMotion ? Easing.InOutQuad : Easing.OutQuad } }

                    Row {
                        id: compactRow
                        objectName: "compactRow"
                        visible: !inner.transcriptShown
                        anchors.verticalCenter: parent.verticalCenter
                        x: 0
                        spacing: 8
                        leftPadding: look.agent ? 8 : (look.hasStatusLabel ? 12 : 0)

                        Item {
                            objectName: "leadingGraphic"
                            width: look.agent ? 30 : (look.hasStatusLabel ? 26 : 108)
                            height: 36
                            LumavertWaveform {
                                id: waveform
                                objectName: "waveform"
                                readonly property alias leaving: waveformPresence.leaving
                                anchors.centerIn: parent
                                visible: waveformPresence.present
                                level: root.model.level
                                // Beside a label the frame is too narrow for thirteen bars.
                                bars: look.hasStatusLabel ? 5 : 13
                                barWidth: 2; gap: 3; minHeight: 3; maxHeight: 18
                                property real flowing: root.model.audioFlowing ? 1 : 0.35
                                Behavior on flowing { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
                                opacity: waveformPresence.fade * flowing
                                PillPresence {
                                    id: waveformPresence
                                    shown: !look.agent && look.listening
                                    entrance: "fade"
                                    exit: "fade"
                                    curve: root.stateCurve
                                    snapshotMode: root.snapshotMode
                                }
                            }
                            ThinkingDots {
                                objectName: "thinkingDots"
                                readonly property alias leaving: dotsPresence.leaving
                                anchors.centerIn: parent
                                visible: dotsPresence.present
                                opacity: dotsPresence.fade
                                PillPresence {
                                    id: dotsPresence
                                    shown: !look.agent && look.processing
                                    entrance: "fade"
                                    exit: "fade"
                                    curve: root.stateCurve
                                    snapshotMode: root.snapshotMode
                                }
                            }
                            AgentOrb {
                                id: agentOrb
                                objectName: "agentOrb"
                                readonly property alias leaving: orbPresence.leaving
                                anchors.centerIn: parent
                                visible: orbPresence.present
                                level: root.model.level
                                thinking: look.processing
                                size: 24
                                snapshotMode: root.snapshotMode
                                opacity: orbPresence.fade * (root.model.audioFlowing || look.processing ? 1 : 0.5)
                                // In and out growing from and shrinking to 0.6 about its centre.
                                scale: orbPresence.grow
                                PillPresence {
                                    id: orbPresence
                                    shown: look.agent && !look.ring
                                    entrance: "grow"
                                    exit: "grow"
                                    growFrom: 0.6
                                    curve: root.stateCurve
                                    snapshotMode: root.snapshotMode
                                }
                            }
                            ProgressRing {
                                id: progressRing
                                objectName: "progressRing"
                                readonly property alias leaving: ringPresence.leaving
                                anchors.centerIn: parent
                                visible: ringPresence.present
                                value: look.progress
                                opacity: ringPresence.fade
                                PillPresence {
                                    id: ringPresence
                                    shown: look.ring
                                    entrance: "fade"
                                    exit: "fade"
                                    curve: root.stateCurve
                                    snapshotMode: root.snapshotMode
                                }
                            }
                        }
                        CrossfadeLabel {
                            objectName: "statusLabel"
                            readonly property alias leaving: labelPresence.leaving
                            anchors.verticalCenter: parent.verticalCenter
                            visible: labelPresence.present
                            opacity: labelPresence.fade
                            text: look.statusLabel
                            color: root.ink
                            curve: root.stateCurve
                            snapshotMode: root.snapshotMode
                            PillPresence {
                                id: labelPresence
                                shown: look.hasStatusLabel
                                entrance: "fade"
                                exit: "fade"
                                curve: root.stateCurve
                                snapshotMode: root.snapshotMode
                            }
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
                                objectName: "waveformSmall"
                                anchors.centerIn: parent
                                visible: smallWavePresence.present
                                opacity: smallWavePresence.fade
                                level: root.model.level
                                bars: 5; barWidth: 2; gap: 3; minHeight: 3; maxHeight: 14
                                PillPresence {
                                    id: smallWavePresence
                                    shown: !look.agent && look.listening
                                    entrance: "fade"
                                    exit: "fade"
                                    curve: root.stateCurve
                                    snapshotMode: root.snapshotMode
                                }
                            }
                            ThinkingDots {
                                objectName: "thinkingDotsSmall"
                                anchors.centerIn: parent
                                scale: 0.8
                                visible: smallDotsPresence.present
                                opacity: smallDotsPresence.fade
                                PillPresence {
                                    id: smallDotsPresence
                                    shown: !look.agent && look.processing
                                    entrance: "fade"
                                    exit: "fade"
                                    curve: root.stateCurve
                                    snapshotMode: root.snapshotMode
                                }
                            }
                            AgentOrb {
                                objectName: "agentOrbSmall"
                                anchors.centerIn: parent
                                visible: smallOrbPresence.present
                                opacity: smallOrbPresence.fade
                                level: root.model.level
                                thinking: look.processing
                                size: 18
                                snapshotMode: root.snapshotMode
                                PillPresence {
                                    id: smallOrbPresence
                                    shown: look.agent
                                    entrance: "fade"
                                    exit: "fade"
                                    curve: root.stateCurve
                                    snapshotMode: root.snapshotMode
                                }
                            }
                        }
                        // Two lines at most, cut at the head so the newest words stay in view.
                        Item {
                            id: transcriptClip
                            anchors.verticalCenter: parent.verticalCenter
                            readonly property bool editing: look.processing && look.hasCorrection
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
                                    text: look.transcript
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font: Typography.body
                                    color: root.ink
                                    horizontalAlignment: look.rightToLeft ? Text.AlignRight : Text.AlignLeft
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
                                property string shownFor: look.corrected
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
                                active: look.processing && look.corrected === "" && !transcriptClip.editing && !root.snapshotMode
                            }
                        }
                    }
                }
            }
        }

        GlassSurface {
            id: timer
            objectName: "handsFreeTimer"
            readonly property alias leaving: timerPresence.leaving
            readonly property real enterOpacity: timerPresence.fade
            readonly property real enterScale: timerPresence.grow
            readonly property real enterRise: timerPresence.rise
            visible: timerPresence.present
            enabled: !leaving
            width: timerRow.implicitWidth + 24
            height: 36
            x: activePill.x - 10 - width
            y: -height
            opacity: timerPresence.fade
            // In and out growing from 0.4 at its trailing edge, next to the pill.
            transform: Scale { origin.x: timer.width; origin.y: timer.height / 2; xScale: timerPresence.grow; yScale: timerPresence.grow }
            glassStyle: "pill"
            radius: -1
            PillPresence {
                id: timerPresence
                shown: root.listening && root.model.locked
                entrance: "grow"
                exit: "grow"
                growFrom: 0.4
                curve: root.stateCurve
                snapshotMode: root.snapshotMode
            }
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
                    color: timerLook.ending ? Tokens.warning : Tokens.danger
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
                    text: timerLook.text
                    textFormat: Text.PlainText
                    font: Typography.smallNumber
                    color: timerLook.ending ? Tokens.warning : root.ink
                }
            }
        }

        GlassSurface {
            id: stopButton
            objectName: "stopButton"
            readonly property alias leaving: stopPresence.leaving
            readonly property real enterOpacity: stopPresence.fade
            readonly property real enterScale: stopPresence.grow
            readonly property real enterRise: stopPresence.rise
            visible: stopPresence.present
            enabled: !leaving
            width: 36
            height: 36
            x: activePill.x + activePill.width + 10
            y: -height
            opacity: stopPresence.fade
            // In and out growing from 0.4 at its leading edge, next to the pill.
            transform: Scale { origin.x: 0; origin.y: stopButton.height / 2; xScale: stopPresence.grow; yScale: stopPresence.grow }
            glassStyle: "pill"
            radius: -1
            Accessible.role: Accessible.Button
            Accessible.name: "Stop dictation and insert text"
            Accessible.description: "Stop and insert · Esc to discard"
            Accessible.onPressAction: if (!stopButton.leaving) root.viewModel.pressStop()
            PillPresence {
                id: stopPresence
                shown: root.listening && root.model.locked
                entrance: "grow"
                exit: "grow"
                growFrom: 0.4
                curve: root.stateCurve
                snapshotMode: root.snapshotMode
            }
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
            readonly property alias leaving: successPresence.leaving
            readonly property real enterOpacity: successPresence.fade
            readonly property real enterScale: successPresence.grow
            readonly property real enterRise: successPresence.rise
            readonly property bool counted: root.successCount !== ""
            visible: successPresence.present
            enabled: !leaving
            width: Math.max(36, successRow.implicitWidth + (counted ? 28 : 0))
            height: 36
            x: -width / 2
            y: -height
            opacity: enterOpacity
            scale: enterScale
            glassStyle: "pill"
            radius: -1
            // In and out by fading and growing from 0.7 about its centre.
            PillPresence {
                id: successPresence
                shown: root.kind === PillModel.Success
                entrance: "pop"
                exit: "pop"
                curve: root.stateCurve
                snapshotMode: root.snapshotMode
            }
            Row {
                id: successRow
                anchors.centerIn: parent
                spacing: 7
                // Drawn afresh each time the pill comes in.
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 13
                    height: 13
                    active: successPill.visible
                    sourceComponent: DrawnCheckmark {
                        objectName: "successCheck"
                        width: 13
                        height: 13
                        snapshotMode: root.snapshotMode
                    }
                }
                Text {
                    objectName: "wordCount"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: successPill.counted
                    text: root.successCount
                    textFormat: Text.PlainText
                    font: Typography.smallNumber
                    color: root.ink
                }
            }
        }

        component MessagePill: GlassSurface {
            id: slot
            required property int index
            // The slot showing the model's message; the other one is leaving or empty.
            readonly property bool current: root.messageSlot === index && root.messageKind !== -1
            readonly property alias leaving: slotPresence.leaving
            readonly property real enterOpacity: slotPresence.fade
            readonly property real enterScale: slotPresence.grow
            readonly property real enterRise: slotPresence.rise
            // Set as the slot comes in, so the first look of a message may shake it.
            property bool entering: false

            // What this slot shows, kept while it goes.
            property int kind: PillModel.Notice
            property int tone: 0
            property string symbol: ""
            property string before: ""
            property bool hasKeycap: false
            property string keycap: ""
            property string after: ""
            property string actionRaw: ""
            property string actionTitle: ""
            function follow() {
                if (!current)
                    return
                slot.kind = root.model.kind
                slot.tone = root.viewModel.messageTone
                slot.symbol = root.viewModel.messageSymbol
                slot.before = root.viewModel.messageBefore
                slot.hasKeycap = root.viewModel.messageHasKeycap
                slot.keycap = root.viewModel.messageKeycap
                slot.after = root.viewModel.messageAfter
                slot.actionRaw = root.model.actionRaw
                slot.actionTitle = root.model.actionTitle
            }
            function shake() { shaking.restart() }

            objectName: current ? "messagePill" : ""
            visible: slotPresence.present
            enabled: !leaving
            width: messageRow.implicitWidth + 32 - (actionButton.visible ? 6 : 0)
            height: Math.max(36, messageRow.implicitHeight + 12)
            x: -width / 2 + 4 * Math.sin(2 * Math.PI * shakes * shakeProgress)
            y: -height
            opacity: enterOpacity
            transform: [
                Scale { origin.x: slot.width / 2; origin.y: slot.height; xScale: slot.enterScale; yScale: slot.enterScale },
                Translate { y: slot.enterRise }
            ]
            glassStyle: tone === PillViewModel.Error ? "tinted" : "pill"
            tint: Tokens.danger
            radius: -1
            // Three swings of at most 4 px that end where they began; none under reduce motion.
            readonly property int shakes: root.reduceMotion ? 0 : 3
            property real shakeProgress: 0
            // The error's tinted glass is dark in either appearance: its words and symbol take
            // the dark appearance's colours.
            readonly property color textInk: tone === PillViewModel.Error ? Tokens.named("ink", true) : root.ink

            // Out of the active pill a message fades in where it stands; otherwise it enters.
            // Either way it leaves as a pill does.
            PillPresence {
                id: slotPresence
                shown: slot.current
                entrance: root.model.morphFromActive ? "fade" : "pill"
                exit: "pill"
                curve: root.stateCurve
                snapshotMode: root.snapshotMode
                onShownChanged: if (shown) slot.entering = true
            }
            NumberAnimation {
                id: shaking
                target: slot
                property: "shakeProgress"
                from: 0
                to: 1
                duration: 250
                easing.type: Easing.BezierSpline
                easing.bezierCurve: [0.36, 0.07, 0.19, 0.97, 1, 1]
            }

            Row {
                id: messageRow
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Icon {
                    objectName: slot.current ? "messageSymbol" : ""
                    anchors.verticalCenter: parent.verticalCenter
                    name: slot.symbol
                    size: 14
                    color: slot.tone === PillViewModel.Error ? Tokens.named("danger", true) : (slot.tone === PillViewModel.Warning ? Tokens.warning : root.ink)
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Text {
                        objectName: slot.current ? "messageText" : ""
                        anchors.verticalCenter: parent.verticalCenter
                        visible: text !== ""
                        text: slot.before
                        textFormat: Text.PlainText
                        font: Typography.body
                        color: slot.textInk
                    }
                    Keycap {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: slot.hasKeycap
                        label: slot.keycap
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: text !== ""
                        text: slot.after
                        textFormat: Text.PlainText
                        font: Typography.body
                        color: slot.textInk
                    }
                }
                Rectangle {
                    id: actionButton
                    objectName: slot.current ? "actionButton" : ""
                    anchors.verticalCenter: parent.verticalCenter
                    visible: slot.actionRaw !== ""
                    width: actionTitle.implicitWidth + 20
                    height: Math.max(24, actionTitle.implicitHeight + 6)
                    radius: height / 2
                    color: Tokens.accentFill(Theme.pillStyle)
                    Accessible.role: Accessible.Button
                    Accessible.name: slot.actionTitle
                    Accessible.onPressAction: if (slot.current) root.viewModel.pressAction()
                    Text {
                        id: actionTitle
                        anchors.centerIn: parent
                        text: slot.actionTitle
                        textFormat: Text.PlainText
                        font: Typography.bodyStrong
                        color: slot.textInk
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.viewModel.pressAction()
                    }
                }
            }
            HoverHandler {
                enabled: slot.current && slot.kind === PillModel.Celebration
                onHoveredChanged: root.model.hovered = hovered
            }
        }
        MessagePill { id: messageA; index: 0 }
        MessagePill { id: messageB; index: 1 }

        Loader {
            id: islandLoader
            objectName: "islandLoader"
            readonly property alias leaving: islandPresence.leaving
            readonly property real enterOpacity: islandPresence.fade
            readonly property real enterScale: islandPresence.grow
            readonly property real enterRise: islandPresence.rise
            active: islandPresence.present
            visible: active
            enabled: !leaving
            x: -width / 2
            y: -height
            opacity: enterOpacity
            transform: [
                Scale { origin.x: islandLoader.width / 2; origin.y: islandLoader.height; xScale: islandLoader.enterScale; yScale: islandLoader.enterScale },
                Translate { y: islandLoader.enterRise }
            ]
            PillPresence {
                id: islandPresence
                shown: root.kind === PillModel.Meeting && root.meetingIsland !== null
                entrance: "pill"
                exit: "pill"
                curve: root.stateCurve
                snapshotMode: root.snapshotMode
            }
            sourceComponent: MeetingIslandView {
                island: root.meetingIsland
                snapshotMode: root.snapshotMode
            }
        }

        Loader {
            id: suggestionLoader
            objectName: "suggestionLoader"
            readonly property alias leaving: suggestionPresence.leaving
            readonly property real enterOpacity: suggestionPresence.fade
            readonly property real enterScale: suggestionPresence.grow
            readonly property real enterRise: suggestionPresence.rise
            active: suggestionPresence.present
            visible: active
            enabled: !leaving
            x: -width / 2
            y: -height
            opacity: enterOpacity
            transform: [
                Scale { origin.x: suggestionLoader.width / 2; origin.y: suggestionLoader.height; xScale: suggestionLoader.enterScale; yScale: suggestionLoader.enterScale },
                Translate { y: suggestionLoader.enterRise }
            ]
            PillPresence {
                id: suggestionPresence
                shown: root.kind === PillModel.Suggestion
                entrance: "pill"
                exit: "pill"
                curve: root.stateCurve
                snapshotMode: root.snapshotMode
            }
            sourceComponent: SuggestionPillView {
                app: root.suggestionApp
                viewModel: root.viewModel
            }
        }

        // The resting pill comes and goes at once.
        Loader {
            id: restingLoader
            active: root.kind === PillModel.IdleDot && root.restingPill !== null
            x: -width / 2
            y: -height
            sourceComponent: RestingPillView {
                pill: root.restingPill
            }
        }
    }
}
