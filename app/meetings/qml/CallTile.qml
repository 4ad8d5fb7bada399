import QtQuick
import Lumavert.Ui

// One participant of the tour's pretend call: an avatar with a ring while they speak, and their
// name in the bottom corner.
Rectangle {
    id: tile

    property string name
    property bool large: false
    property bool speaking: false
    property real level: 0
    // The colleague once the call has ended.
    property bool gone: false
    property string leftWord

    radius: 12
    color: Qt.rgba(0.19, 0.2, 0.21, 1)

    Item {
        anchors.centerIn: parent
        width: tile.large ? 120 : 66
        height: width

        Rectangle {
            objectName: "speakingRing"
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 4
            border.color: Qt.rgba(0.54, 0.71, 0.97, 1)
            opacity: tile.speaking ? Math.max(tile.level, 0.4) : 0
            scale: tile.speaking ? 1 + 0.1 * tile.level : 1
            Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
            Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        }
        Rectangle {
            anchors.centerIn: parent
            width: tile.large ? 104 : 56
            height: width
            radius: width / 2
            color: Qt.rgba(1, 1, 1, 0.36)
            visible: !tile.large
        }
        DiagonalGradient {
            anchors.centerIn: parent
            width: tile.large ? 104 : 56
            height: width
            visible: tile.large
            radius: width / 2
            colors: Tokens.aiColors
        }
        Text {
            anchors.centerIn: parent
            text: tile.name.length > 0 ? tile.name.charAt(0) : ""
            textFormat: Text.PlainText
            font: Typography.sized(tile.large ? 42 : 22, Font.DemiBold)
            color: "white"
        }
    }

    Row {
        objectName: "nameLabel"
        x: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        spacing: 5
        Icon {
            objectName: tile.speaking ? "speakingMark" : "mutedMark"
            name: tile.speaking ? "waveform" : "mic.slash.fill"
            size: 10
            color: "white"
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: tile.name
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.DemiBold)
            color: "white"
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "leftWord"
            visible: tile.gone
            text: tile.leftWord
            textFormat: Text.PlainText
            font: Typography.sized(11, Font.Normal)
            color: Qt.rgba(1, 1, 1, 0.6)
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
