import QtQuick
import Lumavert.Ui
import Lumavert.Shell

// The toolbar's theme menu, open.
Rectangle {
    width: 260
    height: 150
    color: Tokens.canvas

    ThemeMenu {
        id: theme
        x: 220
        y: 12
    }
    Timer {
        interval: 10
        running: true
        onTriggered: theme.open()
    }
}
