import QtQuick
import QtQuick.Controls.Basic as C
import Lumavert.Ui

// A pop-up menu on the design system's surfaces.
C.Menu {
    id: menu

    padding: 4
    // As wide as its widest entry: Qt's menu keeps to its background's width and cuts the rest.
    contentWidth: {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry)
                widest = Math.max(widest, entry.implicitWidth)
        }
        return widest
    }
    background: Rectangle {
        implicitWidth: 200
        radius: 8
        color: Tokens.surface
        border.width: 0.5
        border.color: Tokens.hairline
    }
    delegate: ShellMenuItem {}
}
