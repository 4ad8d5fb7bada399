import QtQuick
import Lumavert.Ui

// The hairline between two rows of a card, inset from the leading edge.
Item {
    width: parent ? parent.width : 0
    height: 0.5

    Rectangle {
        x: 16
        width: parent.width - 16
        height: 0.5
        color: Tokens.hairline
    }
}
