import QtQuick
import QtQml.Models
import Lumavert.Ui
import Lumavert.App

// Under a finished item's waveform: the play position, why there is no audio when there is
// none, the speed menu and the length.
Item {
    id: line

    // The transcript player: `time`, `duration`, `playing`, `rate`, `available`, `setRate`.
    property var player: null
    property bool audioRemoved: false
    readonly property bool available: player ? player.available : false

    implicitHeight: Math.max(current.implicitHeight, speed.implicitHeight)

    Text {
        id: current
        objectName: "playbackTime"
        anchors.verticalCenter: parent.verticalCenter
        text: StageFormat.timeText(line.player ? line.player.time : 0)
        textFormat: Text.PlainText
        font: Typography.sized(12, Font.Normal)
        color: Tokens.ink2
    }
    Row {
        objectName: "playbackMissing"
        visible: !line.available
        anchors.centerIn: parent
        spacing: 4
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "speaker.slash"
            color: Tokens.ink2
            size: 12
        }
        Text {
            objectName: "playbackMissingText"
            text: line.audioRemoved ? "The audio was deleted. The text is kept."
                                    : "The audio isn't on this computer any more. The text is kept."
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Normal)
            color: Tokens.ink2
        }
    }
    Row {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
            id: speed
            objectName: "playbackSpeed"
            text: StageFormat.speedText(line.player ? line.player.rate : 1)
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.DemiBold)
            color: line.available ? Tokens.ink : Tokens.ink3
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: "Playback speed"
            TapHandler {
                enabled: line.available
                onTapped: menu.popup()
            }
            HoverHandler { id: hover }
            ShellToolTip {
                shown: hover.hovered
                text: "Playback speed"
            }
            ShellMenu {
                id: menu
                objectName: "speedMenu"
                Instantiator {
                    model: StageFormat.speeds()
                    delegate: ShellMenuItem {
                        required property real modelData
                        text: StageFormat.speedText(modelData)
                        onTriggered: line.player.setRate(modelData)
                    }
                    onObjectAdded: (index, object) => menu.insertItem(index, object)
                    onObjectRemoved: (index, object) => menu.removeItem(object)
                }
            }
        }
        Text {
            objectName: "playbackLength"
            text: StageFormat.timeText(line.player ? line.player.duration : 0)
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Normal)
            color: Tokens.ink3
        }
    }
}
