import QtQuick
import Lumavert.Ui

// The island shown while meeting notes are taken: collapsed, a pulsing coral dot, the levels
// and the time so far; open, who speaks, the latest line and the notepad and stop buttons. The
// MeetingIsland object keeps the timers and the texts; this view only draws them.
Item {
    id: island

    required property QtObject island
    property bool snapshotMode: false
    // What the island shows, kept when its state object goes, so the island can fade out as it
    // stood.
    property bool open: false
    property string clockText: ""
    property bool confirmingStop: false
    property string stopTitle: ""
    property string stopLabel: ""
    property string notesTitle: ""
    property string label: ""
    property string title: ""
    property string subtitle: ""
    property bool subtitleRightToLeft: false
    property var barHeights: [3, 3, 3, 3]
    property var curve: ({ duration: 0, type: Easing.Linear, curve: [] })
    // The corner radius of the drawn outline, for the window's input shape.
    readonly property real shapeRadius: open ? 22 : height / 2

    readonly property color islandInk: Qt.rgba(0.11, 0.11, 0.11, 0.94)
    readonly property color coral: Qt.rgba(1, 117 / 255, 109 / 255, 1)
    readonly property bool moving: !Theme.reduceMotion && !island.snapshotMode

    // The pulse, the bars and the texts move on one clock at a rate the eye still reads as
    // live: each step is a frame of the pill's window, and an animation would draw sixty a second
    // for as long as the meeting runs. The levels come ten times a second, so the bars could not
    // move faster. Nothing steps while the island or its window is hidden.
    property int frameInterval: 100
    // Where the halo is in its 1.6-s swell, from 0 to 1.
    property real pulsePhase: 0
    property var pendingHeights: null
    property bool textsPending: false
    // Whole pixels: a bar that would move by less keeps its frame.
    function sameBars(a, b) {
        if (!a || !b || a.length !== b.length)
            return false
        for (let i = 0; i < a.length; ++i) {
            if (Math.round(a[i]) !== Math.round(b[i]))
                return false
        }
        return true
    }
    function step() {
        if (island.pendingHeights) {
            if (!island.sameBars(island.pendingHeights, island.barHeights))
                island.barHeights = island.pendingHeights
            island.pendingHeights = null
        }
        if (island.textsPending) {
            island.textsPending = false
            island.followClockNow()
            island.followLinesNow()
        }
    }
    readonly property bool onScreen: island.visible && island.Window.visibility !== Window.Hidden
        && island.Window.visibility !== Window.Minimized && exposure.exposed
    WindowExposure {
        id: exposure
        window: island.Window.window
    }
    GlanceClock {
        id: frameClock
        objectName: "meetingFrameClock"
        interval: island.frameInterval
        running: island.moving && island.onScreen
        onTriggered: {
            island.pulsePhase = (island.pulsePhase + interval / 1600) % 1
            island.step()
        }
        onRunningChanged: if (!running) island.step()
    }

    function follow() {
        const state = island.island
        if (!state)
            return
        island.open = state.open
        island.confirmingStop = state.confirmingStop
        island.stopTitle = state.stopTitle
        island.stopLabel = state.stopLabel
        island.notesTitle = state.notesTitle
        island.label = state.accessibilityLabel
        island.curve = state.openCurve
    }
    // While the clock runs the texts change on its next step, in the same frame as the pulse.
    function followClock() {
        if (frameClock.running)
            island.textsPending = true
        else
            followClockNow()
    }
    function followLines() {
        if (frameClock.running)
            island.textsPending = true
        else
            followLinesNow()
    }
    function followClockNow() {
        if (island.island)
            island.clockText = island.island.clockText
    }
    function followLinesNow() {
        const state = island.island
        if (!state)
            return
        island.title = state.title
        island.subtitle = state.subtitle
        island.subtitleRightToLeft = state.subtitleRightToLeft
    }
    function followLevel() {
        if (!island.island)
            return
        // While the clock runs the bars move on its next step, in the same frame as the pulse.
        if (frameClock.running)
            island.pendingHeights = island.island.barHeights
        else
            island.barHeights = island.island.barHeights
    }
    function followAll() {
        follow()
        followClockNow()
        followLinesNow()
        island.barHeights = island.island ? island.island.barHeights : island.barHeights
        island.pendingHeights = null
    }
    Connections {
        target: island.island
        function onChanged() { island.follow() }
        function onClockChanged() { island.followClock() }
        function onLinesChanged() { island.followLines() }
        function onLevelChanged() { island.followLevel() }
    }
    onIslandChanged: followAll()
    Component.onCompleted: followAll()

    objectName: "meetingIsland"
    width: open ? 440 : 118
    height: open ? 66 : 28
    Behavior on width {
        enabled: !island.snapshotMode
        NumberAnimation {
            duration: Theme.reduceMotion ? 150 : island.curve.duration
            easing.type: Theme.reduceMotion ? Easing.InOutQuad : island.curve.type
            easing.bezierCurve: Theme.reduceMotion ? [] : island.curve.curve
        }
    }
    Behavior on height {
        enabled: !island.snapshotMode
        NumberAnimation {
            duration: Theme.reduceMotion ? 150 : island.curve.duration
            easing.type: Theme.reduceMotion ? Easing.InOutQuad : island.curve.type
            easing.bezierCurve: Theme.reduceMotion ? [] : island.curve.curve
        }
    }
    Accessible.role: Accessible.Grouping
    Accessible.name: island.label

    // The recording pulse: a coral dot whose halo swells and fades, over and over.
    component RecordingPulse: Item {
        implicitWidth: 8
        implicitHeight: 8
        Accessible.ignored: true
        Rectangle {
            id: halo
            objectName: "meetingPulseHalo"
            // Eased out; a hidden pulse stays still, so it asks for no frames. The swell's last
            // quarter is under 2 % alpha, past seeing: it ends there and holds until the next.
            readonly property real swell: island.moving && visible && island.pulsePhase < 0.75
                ? 1 - (1 - island.pulsePhase) * (1 - island.pulsePhase) : 0
            anchors.fill: parent
            radius: 4
            color: Qt.rgba(island.coral.r, island.coral.g, island.coral.b, 0.35)
            scale: 1 + 1.2 * swell
            opacity: 1 - swell
        }
        Rectangle {
            anchors.fill: parent
            radius: 4
            color: island.coral
        }
    }

    // Four bars that follow the louder of the two tracks.
    component LevelBars: Row {
        spacing: 2
        height: 14
        Accessible.ignored: true
        Repeater {
            model: 4
            Rectangle {
                required property int index
                anchors.verticalCenter: parent.verticalCenter
                width: 2.5
                height: island.barHeights[index]
                radius: 1.25
                color: Qt.rgba(1, 1, 1, 0.85)
            }
        }
    }

    component ClockText: Text {
        objectName: "meetingElapsed"
        text: island.clockText
        textFormat: Text.PlainText
        font.family: Typography.smallNumber.family
        font.pixelSize: 12
        font.weight: Font.Medium
        color: Qt.rgba(1, 1, 1, 0.6)
    }

    Rectangle {
        id: body
        objectName: "meetingIslandBody"
        anchors.fill: parent
        radius: island.shapeRadius
        color: island.islandInk
        border.width: island.open ? 1 : 0.8
        border.color: Qt.rgba(1, 1, 1, island.open ? 0.22 : 0.18)
    }

    HoverHandler {
        onHoveredChanged: if (island.island) hovered ? island.island.pointerEntered() : island.island.pointerExited()
    }
    TapHandler {
        enabled: !island.open
        onTapped: if (island.island) island.island.clicked()
    }

    Row {
        id: collapsedRow
        objectName: "meetingCollapsed"
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        opacity: island.open ? 0 : 1
        visible: opacity > 0
        Behavior on opacity { enabled: !island.snapshotMode; NumberAnimation { duration: 150 } }
        RecordingPulse { anchors.verticalCenter: parent.verticalCenter }
        LevelBars { anchors.verticalCenter: parent.verticalCenter }
        ClockText { anchors.verticalCenter: parent.verticalCenter }
    }

    Item {
        id: openRow
        objectName: "meetingButtons"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        opacity: island.open ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { enabled: !island.snapshotMode; NumberAnimation { duration: 150 } }

        Column {
            anchors.left: parent.left
            anchors.right: notesButton.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            Row {
                spacing: 7
                RecordingPulse { anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "meetingTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: island.title
                    textFormat: Text.PlainText
                    font.family: Typography.body.family
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, 0.95)
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, 200)
                }
                LevelBars { anchors.verticalCenter: parent.verticalCenter }
                ClockText { objectName: "meetingOpenClock"; anchors.verticalCenter: parent.verticalCenter }
            }
            Text {
                objectName: "meetingSubtitle"
                width: parent.width
                text: island.subtitle
                textFormat: Text.PlainText
                font.family: Typography.body.family
                font.pixelSize: 13
                color: Qt.rgba(1, 1, 1, 0.72)
                maximumLineCount: 1
                // The newest words stay in sight.
                elide: Text.ElideLeft
                horizontalAlignment: island.subtitleRightToLeft ? Text.AlignRight : Text.AlignLeft
                LayoutMirroring.enabled: island.subtitleRightToLeft
            }
        }

        Rectangle {
            id: notesButton
            objectName: "meetingNotesButton"
            anchors.right: stopButton.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 30
            height: 30
            radius: 15
            color: Qt.rgba(1, 1, 1, 0.12)
            Accessible.role: Accessible.Button
            Accessible.name: island.notesTitle
            Accessible.onPressAction: { if (island.island) island.island.notesPressed() }
            Icon {
                anchors.centerIn: parent
                name: "square.and.pencil"
                size: 12
                color: Qt.rgba(1, 1, 1, 0.92)
            }
            MouseArea {
                id: notesArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: { if (island.island) island.island.notesPressed() }
            }
            ShellToolTip {
                shown: notesArea.containsMouse
                text: island.notesTitle
            }
        }

        Rectangle {
            id: stopButton
            objectName: "meetingStopButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: stopRow.implicitWidth + 22
            height: 30
            radius: 15
            color: island.confirmingStop ? island.coral : Qt.rgba(1, 1, 1, 0.12)
            Accessible.role: Accessible.Button
            Accessible.name: island.stopLabel
            Accessible.onPressAction: { if (island.island) island.island.stopPressed() }
            Row {
                id: stopRow
                anchors.centerIn: parent
                spacing: 5
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "stop.fill"
                    size: 9
                    color: "white"
                }
                Text {
                    objectName: "meetingStopTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: island.stopTitle
                    textFormat: Text.PlainText
                    font.family: Typography.body.family
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: "white"
                }
            }
            MouseArea { anchors.fill: parent; onClicked: { if (island.island) island.island.stopPressed() } }
        }
    }
}
