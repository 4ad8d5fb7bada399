import QtQuick
import Lumavert.Ui
import Lumavert.App

// The progress stage of one imported item: while the import queue works on it, a live step
// line with the time left, the waveform animated by phase and the transcribed pieces a few lines
// at a time, then a "Preparing your notes" card; once finished, a play button beside the
// waveform and a playback line under it.
//
// Hosts set:
// - `stage`: the item's TranscribeStage (its `finished` and `sweeping` are the host's to set);
// - `player`: the item's transcript player (`time`, `duration`, `playing`, `rate`, `available`,
//   `toggle()`, `seek(seconds)`, `play(seconds)`, `setRate(rate)`), or null before it has one;
// - `bins`: the waveform's levels;
// - `backdrop`: the colour behind the stage, into which the lines' lowest fifth fades.
Item {
    id: view

    readonly property bool onScreen: Window.visibility !== Window.Hidden
        && Window.visibility !== Window.Minimized

    property TranscribeStage stage: null
    property var player: null
    property var bins: []
    property color backdrop: Tokens.canvas

    readonly property bool finished: stage ? stage.finished : false
    readonly property bool playerAvailable: player ? player.available : false
    readonly property bool playerPlaying: player ? player.playing : false
    readonly property string content: stage ? stage.content : "lines"

    function seekAndPlay(seconds) {
        if (!player)
            return
        player.seek(seconds)
        if (!player.playing)
            player.play(seconds)
    }

    function togglePlayback() {
        if (player && playerAvailable)
            player.toggle()
    }

    implicitHeight: column.implicitHeight

    Keys.onSpacePressed: event => {
        if (!finished) {
            event.accepted = false
            return
        }
        togglePlayback()
    }

    Column {
        id: column
        width: view.width
        spacing: 16

        // The step line.
        Item {
            id: header
            objectName: "stageHeader"
            visible: !view.finished
            width: parent.width
            height: visible ? 20 : 0
            clip: true

            LiveDot {
                id: liveDot
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: stepTitle
                objectName: "stageStepTitle"
                anchors.left: liveDot.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: view.stage ? view.stage.stepTitle : ""
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.DemiBold)
                color: Tokens.ink
                transform: Translate { id: titleShift }
                // A new step pushes in from below while it fades in.
                onTextChanged: if (!Theme.reduceMotion && view.ready) titlePush.restart()
                ParallelAnimation {
                    id: titlePush
                    NumberAnimation { target: titleShift; property: "y"; from: 12; to: 0; duration: 360; easing.type: Easing.OutCubic }
                    NumberAnimation { target: stepTitle; property: "opacity"; from: 0; to: 1; duration: 360; easing.type: Easing.OutCubic }
                }
            }
            Text {
                objectName: "stageTimeLeft"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: view.stage ? view.stage.timeLeft : ""
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.Normal)
                color: Tokens.ink2
            }
            Timer {
                objectName: "stageClock"
                interval: 5000
                repeat: true
                running: header.visible && view.onScreen && view.stage !== null
                onTriggered: view.stage.tick()
            }
        }

        // The waveform, with the play button once finished.
        Row {
            width: parent.width
            spacing: view.finished ? 16 : 0

            StagePlayButton {
                id: playButton
                objectName: "stagePlayButton"
                visible: view.finished
                anchors.verticalCenter: parent.verticalCenter
                available: view.playerAvailable
                playing: view.playerPlaying
                onClicked: view.togglePlayback()
            }
            RecordingWaveform {
                id: waveform
                objectName: "stageWaveform"
                width: parent.width - (playButton.visible ? playButton.width + parent.spacing : 0)
                height: 84
                bins: view.bins
                phase: view.stage ? view.stage.phase : "reading"
                total: view.stage ? view.stage.progressTotal : 1
                done: view.stage ? view.stage.progressDone : 0
                active: view.stage ? view.stage.progressActive : []
                typical: view.stage ? view.stage.progressTypical : 17
                time: view.finished && view.playerAvailable
                      && (view.playerPlaying || view.player.time > 0) ? view.player.time : NaN
                duration: view.player ? view.player.duration : 0
                playing: view.playerPlaying
                seekable: view.finished && view.playerAvailable
                reduceMotion: Theme.reduceMotion
                dark: Tokens.dark
                Accessible.role: Accessible.Graphic
                Accessible.name: accessibleName
                Accessible.description: accessibleValue
                onSeek: seconds => view.seekAndPlay(seconds)
            }
        }

        // The playback line once finished.
        PlaybackLine {
            objectName: "stagePlaybackLine"
            visible: view.content === "playback"
            x: 62
            width: parent.width - 62
            height: visible ? implicitHeight : 0
            transform: Translate { y: -8 }
            player: view.player
            audioRemoved: view.stage ? view.stage.audioRemoved : false
        }

        // "Preparing your notes" once the last piece has had its turn.
        StageSwap {
            id: notesSwap
            objectName: "stageNotes"
            width: parent.width
            height: view.content === "notes" ? implicitHeight : 0
            visible: view.content === "notes"
            delegate: Component {
                PreparingNotes {
                    y: 8
                    width: notesSwap.width
                    step: view.stage ? view.stage.notesStep : ""
                }
            }
        }

        // The lines of the piece on show.
        Item {
            id: linesBox
            objectName: "stageLines"
            visible: view.content === "lines"
            width: parent.width
            height: visible ? 300 : 0
            clip: true

            StageSwap {
                id: linesSwap
                width: parent.width
                delegate: Component {
                    PartLines {
                        width: linesSwap.width
                    }
                }
            }
            // The lowest fifth fades out into the backdrop.
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: parent.height * 0.2
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(view.backdrop.r, view.backdrop.g, view.backdrop.b, 0) }
                    GradientStop { position: 1; color: view.backdrop }
                }
            }
        }
    }

    function showPiece() {
        if (!stage || stage.shownIndex < 0) {
            linesSwap.show(null)
            return
        }
        linesSwap.show(stage.shownIndex, { lines: stage.shownLines, speakers: stage.shownSpeakers })
    }

    Connections {
        target: view.stage
        function onShownChanged() { view.showPiece() }
    }
    property bool ready: false
    function begin() {
        if (stage)
            stage.appear()
        showPiece()
        notesSwap.show(content === "notes" ? "notes" : null)
    }
    onContentChanged: if (ready) notesSwap.show(content === "notes" ? "notes" : null)
    onStageChanged: if (ready) begin()
    Component.onCompleted: {
        ready = true
        begin()
    }
    Component.onDestruction: {
        if (stage)
            stage.disappear()
    }
}
