import QtQuick
import Lumavert.Ui

// The agent's orb, `size` wide: `level` swells it and throws out its ring, `thinking` spins its
// swirl and arc. Its canvas is twice as large, centred, so that the glow has room around it.
Item {
    id: orb
    property alias level: canvas.level
    property alias thinking: canvas.thinking
    property alias size: canvas.size
    property alias snapshotMode: canvas.snapshotMode
    implicitWidth: canvas.size
    implicitHeight: canvas.size
    width: implicitWidth
    height: implicitHeight
    Accessible.ignored: true

    AgentOrbCanvas {
        id: canvas
        anchors.centerIn: parent
        width: implicitWidth
        height: implicitHeight
        reduceMotion: Theme.reduceMotion
        dark: Tokens.dark
        Accessible.ignored: true
    }
}
