import QtQuick
import Lumavert.Ui
import Lumavert.App

// A story's step sequencer: shows `content` at the current step and moves on along `delays`
// (seconds from the start at which steps 1, 2, … begin). The content reads the step from its
// Loader: `parent.step`.
Item {
    id: steps

    property var delays: []
    property Component content
    // A still image: a step to show at once (below 0: none), or the whole story.
    property int frozenStep: -1
    property bool snapshotMode: false
    property int step: 0
    readonly property int currentStep: IntroStage.currentStep(step, delays.length, frozenStep,
        Theme.reduceMotion, snapshotMode)
    readonly property bool still: frozenStep >= 0 || Theme.reduceMotion || snapshotMode

    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight

    Loader {
        id: loader
        objectName: "stepContent"
        property int step: steps.currentStep
        anchors.fill: parent
        sourceComponent: steps.content
    }
    Timer {
        id: clock
        objectName: "stepClock"
        property var waits: []
        property int next: 0
        onTriggered: {
            steps.step = next + 1
            next += 1
            if (next < waits.length) {
                interval = waits[next] * 1000
                start()
            }
        }
    }
    function restart() {
        clock.stop()
        step = 0
        if (still || delays.length === 0 || !visible)
            return
        clock.waits = IntroStage.waits(delays)
        clock.next = 0
        clock.interval = clock.waits[0] * 1000
        clock.start()
    }
    Component.onCompleted: restart()
    onVisibleChanged: visible ? restart() : clock.stop()
}
