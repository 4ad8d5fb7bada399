import QtQuick
import Lumavert.Ui

// The agent's orb; `level` swells it, `thinking` turns it faster.
AgentOrbCanvas {
    reduceMotion: Theme.reduceMotion
    dark: Tokens.dark
    width: implicitWidth
    height: implicitHeight
    Accessible.ignored: true
}
