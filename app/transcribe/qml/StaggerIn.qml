import QtQuick
import Lumavert.Ui
import Lumavert.App

// Lets the views of a page rise in one after another: with `staggerIn` set by the enclosing view,
// the content waits `order` × 0.08 + 0.25 seconds after it appears and then rises 16 points into
// place while it fades in. Without `staggerIn`, or under reduce motion, it shows at once.
StageMotion {
    id: stagger

    property int order: 0
    property bool staggerIn: false
    property bool shown: false

    kind: "riseIn"
    on: StageMotions.staggerShows(staggerIn, shown, Theme.reduceMotion)
    curve: StageMotions.spring(0.75, 0.88)

    Timer {
        id: wait
        interval: StageMotions.staggerDelayMs(stagger.order)
        onTriggered: stagger.shown = true
    }

    Component.onCompleted: {
        if (staggerIn && !Theme.reduceMotion)
            wait.start()
    }
}
