import QtQuick
import Lumavert.Ui

// The chat-like shape under a card's sample: round corners but a tighter bottom-left one.
Item {
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Tokens.group
    }
    // Covers the bottom-left round corner with a tighter one of the same colour.
    Rectangle {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: 12
        height: 12
        radius: 4
        color: Tokens.group
    }
}
