import QtQuick
import QtQuick.Window
import Lumavert.Ui

// The settings window. Its title names the window in the taskbar; the tab bar shows the tab.
Window {
    id: window

    required property QtObject pane
    required property QtObject keySection
    required property QtObject overrides
    required property QtObject shortcuts
    required property QtObject microphones

    title: qsTr("Lumavert Settings")
    width: 760
    height: 640
    minimumWidth: 680
    minimumHeight: 460
    color: Tokens.canvas

    ThemedRoot {
        anchors.fill: parent
        content: Component {
            SettingsView {
                pane: window.pane
                keySection: window.keySection
                overrides: window.overrides
                shortcuts: window.shortcuts
                microphones: window.microphones
            }
        }
    }
}
