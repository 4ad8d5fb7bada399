import QtQuick
import Lumavert.Ui

// Solid canvas behind the toolbar, fading out over the first 14 pixels below it, so a page that
// scrolls under the toolbar does not run into its items.
Item {
    id: scrim

    property real inset: 52

    height: inset + 14
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Tokens.canvas }
            GradientStop { position: scrim.inset / (scrim.inset + 14); color: Tokens.canvas }
            GradientStop { position: 1; color: Tokens.alpha(Tokens.canvas, 0) }
        }
    }
}
