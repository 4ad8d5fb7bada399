import QtQuick
import QtQuick.Window
import Lumavert.Ui

// The floating panel the update card sits in: no frame, no focus taken, above other windows.
Window {
    id: panel

    required property QtObject model

    width: 480
    height: 140
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    color: "transparent"

    ThemedRoot {
        anchors.fill: parent
        content: Component {
            UpdateCardView { model: panel.model }
        }
    }
}
