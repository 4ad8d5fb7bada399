import QtQuick
import Lumavert.Ui

// The brand mark; `color` unset draws it in the AI gradient.
MarkCanvas {
    primaryColor: Tokens.primary
    width: implicitWidth
    height: implicitHeight
    Accessible.ignored: true
}
