import QtQuick
import Lumavert.Ui

// While a meeting records: a pulsing dot, the running time, the two level meters (or the way
// to allow call audio) and Stop.
CardBackground {
    id: card

    // MeetingsPageModel.
    property var model

    objectName: "recorderCard"
    padding: 20
    height: visible ? 96 : 0

    // The dot breathes on a clock at a rate the eye still reads as smooth: an animation would
    // draw the whole window sixty times a second for as long as the meeting runs. Nothing steps
    // while the card or its window is hidden.
    property int frameInterval: 100
    // Where the dot is in its 1.8-s breath, from 0 to 1.
    property real breath: 0
    readonly property bool onScreen: card.visible && card.Window.visibility !== Window.Hidden
        && card.Window.visibility !== Window.Minimized && exposure.exposed
    WindowExposure {
        id: exposure
        window: card.Window.window
    }
    // The levels and the time as drawn. While the dot breathes they are read on its steps, so a
    // level that comes between two steps costs no frame of its own.
    property real micShown: 0
    property real systemShown: 0
    function follow() {
        if (!card.model)
            return
        card.micShown = card.model.micLevel
        card.systemShown = card.model.systemLevel
        clock.text = card.model.elapsedText()
    }
    onModelChanged: follow()
    Component.onCompleted: follow()

    GlanceClock {
        id: frameClock
        objectName: "recorderFrameClock"
        interval: card.frameInterval
        running: card.onScreen && !Theme.reduceMotion
        onTriggered: {
            card.breath = (card.breath + interval / 1800) % 1
            card.follow()
        }
        // Back on screen, the levels and the time are right at once.
        onRunningChanged: if (running) card.follow()
    }
    // A still dot: the levels show as they come, the time once a second.
    GlanceClock {
        interval: 1000
        running: card.onScreen && !frameClock.running
        onTriggered: card.follow()
        onRunningChanged: if (running) card.follow()
    }
    Connections {
        target: card.model
        enabled: card.onScreen && !frameClock.running
        function onLevelsChanged() { card.follow() }
    }

    Item {
        width: parent.width
        height: parent.height

        Item {
            id: dot
            width: 48
            height: 48
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.Indicator
            Accessible.name: "Recording"
            Rectangle {
                anchors.fill: parent
                radius: 24
                color: Qt.rgba(Tokens.danger.r, Tokens.danger.g, Tokens.danger.b, 0.12)
            }
            Rectangle {
                id: core
                anchors.centerIn: parent
                width: 14
                height: 14
                radius: 7
                color: Tokens.danger
                objectName: "recorderDot"
                // Up from 0.35 to 1 over the first half, down over the second, eased in and out.
                readonly property real half: card.breath < 0.5 ? card.breath * 2 : 2 - card.breath * 2
                readonly property real eased: half < 0.5 ? 2 * half * half : 1 - 2 * (1 - half) * (1 - half)
                // In twentieths: the steps near either end change it by less than shows, and
                // so ask for no frame.
                opacity: Theme.reduceMotion ? 1 : Math.round((0.35 + 0.65 * eased) * 20) / 20
            }
        }
        Column {
            anchors.left: dot.right
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Text {
                id: clock
                objectName: "elapsed"
                text: "0:00"
                textFormat: Text.PlainText
                font: Typography.sized(26, Font.DemiBold)
                color: Tokens.ink
            }
            Row {
                spacing: 16
                LevelMeter {
                    label: "You"
                    level: card.micShown
                }
                LevelMeter {
                    objectName: "callMeter"
                    visible: !!(card.model && card.model.capturingSystemAudio)
                    label: "Call"
                    level: card.systemShown
                }
                Text {
                    objectName: "allowCallAudio"
                    visible: !!(card.model && !card.model.capturingSystemAudio)
                    text: "Only your voice is recorded. Check your sound output ›"
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.primary
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: card.model.openCallAudioSettings()
                    }
                }
            }
        }
        FilledButton {
            objectName: "stopRecording"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "Stop"
            systemImage: "stop.fill"
            onClicked: card.model.stopRecording()
        }
    }
}
