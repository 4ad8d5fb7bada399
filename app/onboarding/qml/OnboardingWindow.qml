import QtQuick
import QtQuick.Window
import Lumavert.Ui

// The first-run window.
Window {
    id: window

    required property QtObject model

    title: qsTr("Welcome to Lumavert")
    width: 640
    height: 520
    minimumWidth: 560
    minimumHeight: 480
    color: Tokens.canvas

    ThemedRoot {
        anchors.fill: parent
        content: Component {
            OnboardingView { model: window.model }
        }
    }
}
