import QtQuick
import Lumavert.Ui
import Lumavert.App

// A plain text that types itself, one character at a time over `duration` seconds, while
// `running`. Font and colour are the caller's.
Text {
    id: typing

    property string fullText
    property bool running: false
    property real duration: 1
    property int frozenStep: -1
    property bool snapshotMode: false
    property int count: 0
    readonly property bool still: frozenStep >= 0 || Theme.reduceMotion || snapshotMode

    text: IntroStage.prefix(fullText, running && still ? IntroStage.length(fullText) : count)
    textFormat: Text.PlainText

    Timer {
        id: tick
        objectName: "typingClock"
        repeat: true
        interval: IntroStage.typingInterval(typing.fullText, typing.duration) * 1000
        onTriggered: {
            const total = IntroStage.length(typing.fullText)
            if (total === 0) {
                stop()
                return
            }
            typing.count = Math.min(typing.count + 1, total)
            if (typing.count >= total)
                stop()
        }
    }
    function restart() {
        tick.stop()
        if (!running) {
            count = 0
            return
        }
        if (still) {
            count = IntroStage.length(fullText)
            return
        }
        count = 0
        tick.start()
    }
    onRunningChanged: restart()
    Component.onCompleted: restart()
}
