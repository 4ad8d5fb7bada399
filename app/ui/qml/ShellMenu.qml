import QtQuick
import QtQuick.Controls.Basic as C
import Lumavert.Ui

// A pop-up menu on the design system's surfaces.
C.Menu {
    id: menu

    padding: 4
    background: Rectangle {
        implicitWidth: 200
        radius: 8
        color: Tokens.surface
        border.width: 0.5
        border.color: Tokens.hairline
    }
    delegate: ShellMenuItem {}
}
