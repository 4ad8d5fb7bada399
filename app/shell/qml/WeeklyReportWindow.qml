import QtQuick
import QtQuick.Window
import Lumavert.Ui

// The weekly report, with its save and share actions.
Window {
    id: window

    required property QtObject model

    title: qsTr("Your week with Lumavert")
    width: 820
    height: 900
    minimumWidth: 560
    minimumHeight: 520
    color: Tokens.canvas

    ThemedRoot {
        anchors.fill: parent
        content: Component {
            WeeklyReportView { model: window.model }
        }
    }
}
