import QtQuick
import Lumavert.Ui
import Lumavert.App

// The round play button beside a finished item's waveform.
Item {
    id: button

    property bool playing: false
    property bool available: true
    signal clicked()

    implicitWidth: 46
    implicitHeight: 46
    opacity: available ? 1 : 0.45
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: playing ? "Pause" : "Play"
    Accessible.onPressAction: if (button.available) button.clicked()

    // A soft shadow in the gradient's colour, 6 points down.
    Rectangle {
        x: 2
        y: 6
        width: 42
        height: 42
        radius: 21
        color: (Tokens.aiColors, Tokens.aiColor(0.4, 0.25))
    }
    DiagonalGradient {
        anchors.fill: parent
        radius: 23
        colors: Tokens.aiColors
    }
    Icon {
        anchors.centerIn: parent
        name: button.playing ? "pause.fill" : "play.fill"
        color: "white"
        size: 16
    }
    TapHandler {
        enabled: button.available
        onTapped: button.clicked()
    }
}
