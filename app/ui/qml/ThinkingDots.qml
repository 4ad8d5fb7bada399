import QtQuick
import Lumavert.Ui

// Three dots taking turns while something is worked on.
ThinkingDotsCanvas {
    pillStyle: Theme.pillStyle
    reduceMotion: Theme.reduceMotion
    dark: Tokens.dark
    width: implicitWidth
    height: implicitHeight
    Accessible.ignored: true
}
