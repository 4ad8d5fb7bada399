import QtQuick
import Lumavert.App
import Lumavert.Ui

// The active pill: listening, processing and landing, with its waveform, dots, orb or ring,
// its status label and the transcript. It keeps its last look while it fades out.
Item {
    id: activePill
    required property QtObject model
    required property QtObject viewModel
    // The held look (PillLook) of the pill's pieces.
    required property QtObject look
    // The animation of the latest change of state.
    required property var stateCurve
    // Animated pieces show their last frame, for stills.
    required property bool snapshotMode
    readonly property bool reduceMotion: Theme.reduceMotion
    readonly property color ink: Tokens.floatingInk(1)
    objectName: "activePill"
    readonly property alias leaving: activePresence.leaving
    readonly property real enterOpacity: activePresence.fade
    readonly property real enterScale: activePresence.grow
    readonly property real enterRise: activePresence.rise
    visible: activePresence.present
    enabled: !leaving
    width: activePill.look.landing ? 40 : Math.max(108, inner.implicitWidth)
    height: activePill.look.landing ? 8 : Math.max(36, inner.implicitHeight)
    x: -width / 2
    y: -height
    opacity: enterOpacity * (activePill.look.landing ? (activePill.look.landsHidden ? 0 : 0.8) : 1)
    transform: [
        Scale { origin.x: activePill.width / 2; origin.y: activePill.height; xScale: activePill.enterScale; yScale: activePill.enterScale },
        Translate { y: activePill.enterRise }
    ]
    // A morph out of a message keeps its place; a fresh start enters, also in a view made
    // while the pill is active. It leaves by fading.
    PillPresence {
        id: activePresence
        shown: activePill.model.active
        entrance: activePill.model.morphFromActive ? "none" : "pill"
        exit: "fade"
        curve: activePill.stateCurve
        enterAtStart: true
        snapshotMode: activePill.snapshotMode
        // Half seen from its first frame, which is what a key-down shows first where a
        // compositor blends; it still rises, grows and fades the rest of the way.
        fadeFrom: 0.5
        onEntering: activePill.entered()
    }
    // The window is kept between dictations, so the pieces inside still show how the last one
    // ended (its dots, its label, the landing's empty bar) and the look of the new state comes
    // in the same turn, before or after the entrance begins. Until that turn ends, and while the
    // pill is not on screen, the pieces are simply where the state puts them: no cross-fade
    // shows the last dictation through the new one.
    property bool entranceTurn: false
    readonly property bool piecesInstant: entranceTurn || !activePresence.present
    function entered() {
        entranceTurn = true
        Qt.callLater(activePill.entranceTurnEnded)
    }
    function entranceTurnEnded() {
        entranceTurn = false
    }

    // Each move into an active state starts at its size, not from what the last state left (the
    // landing's dot, a hint's width); later changes of content animate.
    property bool settled: false
    readonly property bool active: activePill.model.active
    onActiveChanged: {
        if (!active)
            return
        settled = false
        settling.restart()
    }
    Timer { id: settling; interval: 300; running: true; onTriggered: activePill.settled = true }

    Behavior on width { enabled: activePill.settled && !activePill.reduceMotion; NumberAnimation { duration: 260; easing.type: Easing.OutCubic } }
    Behavior on height { enabled: activePill.settled && !activePill.reduceMotion; NumberAnimation { duration: 260; easing.type: Easing.OutCubic } }

    GlassSurface {
        objectName: "activeGlass"
        anchors.fill: parent
        glassStyle: activePill.look.landing ? "pillPlain" : "pill"
        radius: activePill.look.cornerRadius
    }
    PillGlow {
        objectName: "activeGlow"
        anchors.fill: parent
        radius: activePill.look.cornerRadius
        speed: 60
        dimmed: activePill.look.landing
        active: activePill.look.listening || activePill.look.landing || (activePill.look.processing && !activePill.look.hasCorrection)
    }
    Rectangle {
        objectName: "landingBar"
        anchors.fill: parent
        radius: activePill.look.cornerRadius
        color: Qt.rgba(0.11, 0.11, 0.11, 0.94)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.55)
        opacity: activePill.look.landing ? 1 : 0
    }
    // While the pill grows its content stays inside the shape.
    Item {
        anchors.fill: parent
        clip: true
        Item {
            id: inner
            anchors.centerIn: parent
            readonly property bool transcriptShown: activePill.look.transcript !== ""
            implicitWidth: transcriptShown ? transcriptRow.width + 32 : compactRow.width + (activePill.look.hasStatusLabel ? 16 : 0)
            implicitHeight: transcriptShown ? transcriptRow.height + 18 : 36
            width: implicitWidth
            height: implicitHeight
            opacity: activePill.look.landing ? 0 : 1
            Behavior on opacity { enabled: !activePill.piecesInstant; NumberAnimation { duration: activePill.reduceMotion ? 150 : 80; easing.type: activePill.reduceMotion ? Easing.InOutQuad : Easing.OutQuad } }

            Row {
                id: compactRow
                objectName: "compactRow"
                visible: !inner.transcriptShown
                anchors.verticalCenter: parent.verticalCenter
                x: 0
                spacing: 8
                leftPadding: activePill.look.agent ? 8 : (activePill.look.hasStatusLabel ? 12 : 0)

                Item {
                    objectName: "leadingGraphic"
                    width: activePill.look.agent ? 30 : (activePill.look.hasStatusLabel ? 26 : 108)
                    height: 36
                    LumavertWaveform {
                        id: waveform
                        objectName: "waveform"
                        readonly property alias leaving: waveformPresence.leaving
                        anchors.centerIn: parent
                        visible: waveformPresence.present
                        level: activePill.model.level
                        // Beside a label the frame is too narrow for thirteen bars.
                        bars: activePill.look.hasStatusLabel ? 5 : 13
                        barWidth: 2; gap: 3; minHeight: 3; maxHeight: 18
                        property real flowing: activePill.model.audioFlowing ? 1 : 0.35
                        Behavior on flowing { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
                        opacity: waveformPresence.fade * flowing
                        PillPresence {
                            id: waveformPresence
                            shown: !activePill.look.agent && activePill.look.listening
                            entrance: "fade"
                            exit: "fade"
                            curve: activePill.stateCurve
                            snapshotMode: activePill.snapshotMode
                            instant: activePill.piecesInstant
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
                            shown: !activePill.look.agent && activePill.look.processing
                            entrance: "fade"
                            exit: "fade"
                            curve: activePill.stateCurve
                            snapshotMode: activePill.snapshotMode
                            instant: activePill.piecesInstant
                        }
                    }
                    AgentOrb {
                        id: agentOrb
                        objectName: "agentOrb"
                        readonly property alias leaving: orbPresence.leaving
                        anchors.centerIn: parent
                        visible: orbPresence.present
                        level: activePill.model.level
                        thinking: activePill.look.processing
                        size: 24
                        snapshotMode: activePill.snapshotMode
                        opacity: orbPresence.fade * (activePill.model.audioFlowing || activePill.look.processing ? 1 : 0.5)
                        // In and out growing from and shrinking to 0.6 about its centre.
                        scale: orbPresence.grow
                        PillPresence {
                            id: orbPresence
                            shown: activePill.look.agent && !activePill.look.ring
                            entrance: "grow"
                            exit: "grow"
                            growFrom: 0.6
                            curve: activePill.stateCurve
                            snapshotMode: activePill.snapshotMode
                            instant: activePill.piecesInstant
                        }
                    }
                    ProgressRing {
                        id: progressRing
                        objectName: "progressRing"
                        readonly property alias leaving: ringPresence.leaving
                        anchors.centerIn: parent
                        visible: ringPresence.present
                        value: activePill.look.progress
                        opacity: ringPresence.fade
                        PillPresence {
                            id: ringPresence
                            shown: activePill.look.ring
                            entrance: "fade"
                            exit: "fade"
                            curve: activePill.stateCurve
                            snapshotMode: activePill.snapshotMode
                            instant: activePill.piecesInstant
                        }
                    }
                }
                CrossfadeLabel {
                    objectName: "statusLabel"
                    readonly property alias leaving: labelPresence.leaving
                    anchors.verticalCenter: parent.verticalCenter
                    visible: labelPresence.present
                    opacity: labelPresence.fade
                    text: activePill.look.statusLabel
                    color: activePill.ink
                    curve: activePill.stateCurve
                    snapshotMode: activePill.snapshotMode
                    PillPresence {
                        id: labelPresence
                        shown: activePill.look.hasStatusLabel
                        entrance: "fade"
                        exit: "fade"
                        curve: activePill.stateCurve
                        snapshotMode: activePill.snapshotMode
                        instant: activePill.piecesInstant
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
                        level: activePill.model.level
                        bars: 5; barWidth: 2; gap: 3; minHeight: 3; maxHeight: 14
                        PillPresence {
                            id: smallWavePresence
                            shown: !activePill.look.agent && activePill.look.listening
                            entrance: "fade"
                            exit: "fade"
                            curve: activePill.stateCurve
                            snapshotMode: activePill.snapshotMode
                            instant: activePill.piecesInstant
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
                            shown: !activePill.look.agent && activePill.look.processing
                            entrance: "fade"
                            exit: "fade"
                            curve: activePill.stateCurve
                            snapshotMode: activePill.snapshotMode
                            instant: activePill.piecesInstant
                        }
                    }
                    AgentOrb {
                        objectName: "agentOrbSmall"
                        anchors.centerIn: parent
                        visible: smallOrbPresence.present
                        opacity: smallOrbPresence.fade
                        level: activePill.model.level
                        thinking: activePill.look.processing
                        size: 18
                        snapshotMode: activePill.snapshotMode
                        PillPresence {
                            id: smallOrbPresence
                            shown: activePill.look.agent
                            entrance: "fade"
                            exit: "fade"
                            curve: activePill.stateCurve
                            snapshotMode: activePill.snapshotMode
                            instant: activePill.piecesInstant
                        }
                    }
                }
                // Two lines at most, cut at the head so the newest words stay in view.
                Item {
                    id: transcriptClip
                    anchors.verticalCenter: parent.verticalCenter
                    readonly property bool editing: activePill.look.processing && activePill.look.hasCorrection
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
                            text: activePill.look.transcript
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Typography.body
                            color: activePill.ink
                            horizontalAlignment: activePill.look.rightToLeft ? Text.AlignRight : Text.AlignLeft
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
                        property string shownFor: activePill.look.corrected
                        onShownForChanged: if (item) item.replay()
                        sourceComponent: EditMomentView {
                            objectName: "editMoment"
                            segments: activePill.model.correctionSegments
                            textColor: activePill.ink
                            maxWidth: 480
                            snapshotMode: activePill.snapshotMode
                        }
                    }
                    Shimmer {
                        objectName: "transcriptShimmer"
                        anchors.fill: parent
                        active: activePill.look.processing && activePill.look.corrected === "" && !transcriptClip.editing && !activePill.snapshotMode
                    }
                }
            }
        }
    }
}
