import QtQuick
import Lumavert.Ui
import Lumavert.Shell

// The status card's pause menu, open.
Rectangle {
    width: 260
    height: 160
    color: Tokens.canvas

    SidebarStatusCard {
        id: card
        x: 12
        y: 12
        width: 204
        model: statusModel
    }
    Timer {
        interval: 10
        running: true
        onTriggered: card.openPauseMenu()
    }
}
