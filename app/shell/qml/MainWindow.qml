import QtQuick
import QtQuick.Window
import Lumavert.Ui

// The main window. Its title names the application in the taskbar; the page's name stands in
// the window's own header.
Window {
    id: window

    required property QtObject model
    required property QtObject statusCard
    property var pages: ({})

    title: qsTr("Lumavert")
    minimumWidth: 860
    minimumHeight: 580
    color: Tokens.canvas

    ThemedRoot {
        anchors.fill: parent
        content: Component {
            MainView {
                model: window.model
                statusCard: window.statusCard
                pages: window.pages
            }
        }
    }
}
