import QtQuick
import QtQuick.Window
import Lumavert.Ui

// One build's release notes.
Window {
    id: window

    required property QtObject model

    title: model.title
    width: 520
    height: 560
    minimumWidth: 420
    minimumHeight: 360
    color: Tokens.surface

    ThemedRoot {
        anchors.fill: parent
        content: Component {
            WhatsNewView { model: window.model }
        }
    }
}
