import QtQuick
import Lumavert.Ui

// The moment of a spoken edit: the words that go are struck through, then fold away, and the
// words that stay close up. `segments` are maps of `text` and `cut`.
Item {
    id: moment

    property var segments: []
    property color textColor: Tokens.ink
    property bool snapshotMode: false
    property real maxWidth: 480
    property font font: Typography.body
    // The phases: struck once the cut words are shown, collapsed once they have folded away.
    property bool struck: snapshotMode || Theme.reduceMotion
    property bool collapsed: snapshotMode || Theme.reduceMotion

    // The runs side by side, before any wrapping.
    readonly property real runsWidth: {
        let w = 0
        for (let i = 0; i < runs.count; ++i) {
            const run = runs.itemAt(i)
            if (run)
                w += run.width
        }
        return w
    }
    implicitWidth: Math.min(maxWidth, Math.ceil(runsWidth))
    implicitHeight: flow.implicitHeight
    width: implicitWidth
    height: implicitHeight
    Accessible.ignored: true

    // A new correction plays from the start.
    function replay() {
        struck = snapshotMode || Theme.reduceMotion
        collapsed = struck
    }

    Timer { interval: 250; running: !moment.struck; onTriggered: moment.struck = true }
    Timer { interval: 900; running: !moment.collapsed; onTriggered: moment.collapsed = true }

    Flow {
        id: flow
        width: Math.max(1, moment.implicitWidth)
        Repeater {
            id: runs
            model: moment.segments
            Text {
                required property var modelData
                readonly property bool cut: modelData.cut
                objectName: cut ? "cutRun" : "keptRun"
                text: modelData.text
                textFormat: Text.PlainText
                font.family: moment.font.family
                font.pixelSize: moment.font.pixelSize
                font.weight: moment.font.weight
                font.strikeout: cut && moment.struck
                color: moment.textColor
                opacity: cut ? (moment.collapsed ? 0 : 0.55) : 1
                width: cut && moment.collapsed ? 0 : implicitWidth
                clip: cut
                Behavior on width { enabled: !Theme.reduceMotion && !moment.snapshotMode; NumberAnimation { duration: 220; easing.type: Easing.InOutQuad } }
                Behavior on opacity { enabled: !Theme.reduceMotion && !moment.snapshotMode; NumberAnimation { duration: 180 } }
            }
        }
    }
}
