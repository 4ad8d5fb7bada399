import QtQuick
import Lumavert.Ui

// A tick that draws itself in when it appears; complete at once in a snapshot or under reduce
// motion.
DrawnCheckmarkCanvas {
    id: tick
    property bool snapshotMode: false
    pillStyle: Theme.pillStyle
    ink: Tokens.floatingInk(1)
    width: implicitWidth
    height: implicitHeight
    progress: snapshotMode || Theme.reduceMotion ? 1 : 0
    Accessible.ignored: true

    SequentialAnimation {
        running: !tick.snapshotMode && !Theme.reduceMotion
        PauseAnimation { duration: 50 }
        NumberAnimation { target: tick; property: "progress"; from: 0; to: 1; duration: 300; easing.type: Easing.OutQuad }
    }
}
