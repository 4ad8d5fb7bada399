import QtQuick
import Lumavert.Ui
import Lumavert.App

// Bars that move while a voice speaks, coloured along the AI gradient; flat dots otherwise.
Item {
    id: wave

    property bool live: false
    property int bars: 5
    property real t: 0
    readonly property bool ticking: live && !Theme.reduceMotion
    // A minimized or hidden window draws nothing; its clock would only wake the process.
    readonly property bool onScreen: visible && Window.visibility !== Window.Hidden
        && Window.visibility !== Window.Minimized

    implicitWidth: bars * 5 + Math.max(0, bars - 1) * 4
    implicitHeight: 84
    Accessible.ignored: true

    Timer {
        objectName: "waveClock"
        interval: 33
        repeat: true
        running: wave.ticking && wave.onScreen
        onTriggered: wave.t = Date.now() / 1000
    }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Repeater {
            model: wave.bars

            Rectangle {
                objectName: "bar_" + index
                readonly property real a: (Math.sin(7 * wave.t + 0.7 * index) + 1) / 2
                readonly property real b: (Math.sin(3.1 * wave.t + 1.9 * index) + 1) / 2
                anchors.verticalCenter: parent.verticalCenter
                width: 5
                height: wave.live ? 10 + 70 * a * (0.4 + 0.6 * b) : 6
                radius: 2.5
                color: Tokens.aiColor(index / Math.max(wave.bars - 1, 1), 1)
            }
        }
    }
}
