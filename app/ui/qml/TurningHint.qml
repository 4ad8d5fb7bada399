import QtQuick

// A placeholder that rotates through example texts: each turn of `index` lets the old text fade
// down and out while the new one fades up into place. While `first` holds, the first hint stands
// still.
Item {
    id: root
    property var hints: []
    property int index: 0
    property bool first: false
    property alias font: shown.font
    property alias color: shown.color
    readonly property string text: hintAt(first ? 0 : index)
    readonly property bool turning: turn.running

    function hintAt(at) {
        return hints.length === 0 ? "" : hints[at % hints.length]
    }

    // Whatever index the hint is made with, or set to while it is made, is no turn; the first
    // turn lets that one go.
    property int lastIndex: -1
    Component.onCompleted: if (lastIndex < 0) lastIndex = index
    onIndexChanged: {
        const before = lastIndex
        lastIndex = index
        if (before < 0 || first || hints.length < 2 || !visible)
            return
        leaving.text = hintAt(before)
        turn.restart()
    }

    Text {
        id: shown
        objectName: "hintShown"
        width: parent.width
        height: parent.height
        text: root.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    Text {
        id: leaving
        objectName: "hintLeaving"
        width: parent.width
        height: parent.height
        visible: turn.running
        textFormat: Text.PlainText
        font: shown.font
        color: shown.color
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    ParallelAnimation {
        id: turn
        readonly property int duration: 350
        NumberAnimation { target: shown; property: "opacity"; from: 0; to: 1; duration: turn.duration; easing.type: Easing.InOutQuad }
        NumberAnimation { target: shown; property: "y"; from: 4; to: 0; duration: turn.duration; easing.type: Easing.InOutQuad }
        NumberAnimation { target: leaving; property: "opacity"; from: 1; to: 0; duration: turn.duration; easing.type: Easing.InOutQuad }
        NumberAnimation { target: leaving; property: "y"; from: 0; to: 4; duration: turn.duration; easing.type: Easing.InOutQuad }
        onStopped: {
            shown.opacity = 1
            shown.y = 0
        }
    }
}
