import QtQuick
import Lumavert.Ui

// The live level meter; its owner passes the level (0 silence … 1 loud).
WaveformCanvas {
    pillStyle: Theme.pillStyle
    reduceMotion: Theme.reduceMotion
    dark: Tokens.dark
    width: implicitWidth
    height: implicitHeight
    Accessible.ignored: true
}
