import QtQuick
import QtQuick.Window
import Lumavert.Ui

// The main window: its title follows the selected section.
Window {
    id: window

    required property QtObject model
    required property QtObject statusCard
    property var pages: ({})

    title: model.title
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
