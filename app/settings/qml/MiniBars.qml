import QtQuick

// A still waveform: bars highest in the middle.
Row {
    property var heights: []

    spacing: 2

    Repeater {
        model: parent.heights

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 1.6
            height: modelData
            radius: 0.8
            color: Qt.rgba(1, 1, 1, 0.9)
        }
    }
}
