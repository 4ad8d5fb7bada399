import QtQuick
import QtQuick.Controls.Basic as C
import Lumavert.App
import Lumavert.Ui

// The row that plays an item's audio: play/pause (also the space key), the position, the
// scrubber, the length and the speed menu; without audio, one line that says why.
CardBackground {
    id: bar

    // The page's player.
    property TranscriptPlayer player: null
    // The user deleted the item's audio.
    property bool removed: false
    readonly property alias model: barModel

    padding: 16
    implicitWidth: 480

    PlayerBarModel {
        id: barModel
        player: bar.player
        removed: bar.removed
    }

    TextMetrics {
        id: digits
        font: Typography.sized(12, Font.Normal)
        text: barModel.total >= 3600 ? "00:00:00" : "00:00"
    }

    Item {
        implicitWidth: barModel.available ? controls.implicitWidth : missing.implicitWidth
        implicitHeight: barModel.available ? controls.implicitHeight : missing.implicitHeight
        width: parent.width

        Row {
            id: missing
            objectName: "missing"
            visible: !barModel.available
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "speaker.slash"
                size: 14
                color: Tokens.ink2
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: barModel.missingText
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink2
            }
        }

        Row {
            id: controls
            objectName: "controls"
            visible: barModel.available
            width: parent.width
            spacing: 12

            Rectangle {
                id: playButton
                objectName: "playPause"
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                radius: 18
                color: Tokens.primaryContainer
                Accessible.role: Accessible.Button
                Accessible.name: barModel.playPauseLabel
                Accessible.onPressAction: barModel.toggle()
                activeFocusOnTab: true
                Keys.onSpacePressed: barModel.toggle()
                Keys.onReturnPressed: barModel.toggle()
                FocusMark {}
                Icon {
                    anchors.centerIn: parent
                    name: barModel.playPauseIcon
                    size: 15
                    color: Tokens.onPrimaryContainer
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: barModel.toggle()
                }
            }

            Text {
                id: timeText
                objectName: "time"
                anchors.verticalCenter: parent.verticalCenter
                width: digits.advanceWidth
                horizontalAlignment: Text.AlignRight
                text: barModel.timeLabel
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink2
            }

            Item {
                id: scrubber
                objectName: "scrubber"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(40, controls.width - playButton.width - timeText.width
                    - lengthText.width - speed.width - 4 * controls.spacing)
                height: 16
                // Read by screen readers as the slider's value and range.
                readonly property real value: barModel.shownTime
                readonly property real minimumValue: 0
                readonly property real maximumValue: barModel.total
                readonly property real stepSize: barModel.total / 20
                Accessible.role: Accessible.Slider
                Accessible.name: "Position"
                Accessible.description: barModel.timeLabel
                Accessible.onIncreaseAction: barModel.adjust(true)
                Accessible.onDecreaseAction: barModel.adjust(false)
                activeFocusOnTab: true
                Keys.onRightPressed: barModel.adjust(true)
                Keys.onLeftPressed: barModel.adjust(false)
                FocusMark {}

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 4
                    radius: 2
                    color: Qt.rgba(Tokens.ink.r, Tokens.ink.g, Tokens.ink.b, 0.12)
                }
                Rectangle {
                    objectName: "progress"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(4, barModel.fraction * scrubber.width)
                    height: 4
                    radius: 2
                    color: Tokens.primary
                }
                Rectangle {
                    objectName: "knob"
                    property real side: hover.containsMouse || hover.pressed ? 14 : 12
                    anchors.verticalCenter: parent.verticalCenter
                    // Read so that the knob moves with the position.
                    x: barModel.fraction >= 0 ? barModel.knobOffset(scrubber.width) : 0
                    width: side
                    height: side
                    radius: side / 2
                    color: Tokens.primary
                    Behavior on side {
                        NumberAnimation {
                            duration: 120
                            easing.type: Easing.OutQuad
                        }
                    }
                }
                MouseArea {
                    id: hover
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onPressed: mouse => barModel.scrubTo(mouse.x, width)
                    onPositionChanged: mouse => {
                        if (pressed)
                            barModel.scrubTo(mouse.x, width)
                    }
                    onReleased: mouse => barModel.scrubEnd(mouse.x, width)
                    onCanceled: barModel.scrubEnd(barModel.fraction * width, width)
                }
            }

            Text {
                id: lengthText
                objectName: "length"
                anchors.verticalCenter: parent.verticalCenter
                width: digits.advanceWidth
                text: barModel.durationLabel
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink3
            }

            Text {
                id: speed
                objectName: "speed"
                anchors.verticalCenter: parent.verticalCenter
                text: barModel.speedText
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.DemiBold)
                color: Tokens.ink
                Accessible.role: Accessible.ButtonMenu
                Accessible.name: "Playback speed"
                Accessible.onPressAction: speedMenu.popup(speed, 0, speed.height)
                activeFocusOnTab: true
                Keys.onSpacePressed: speedMenu.popup(speed, 0, speed.height)
                Keys.onReturnPressed: speedMenu.popup(speed, 0, speed.height)
                FocusMark {}
                MouseArea {
                    id: speedArea
                    anchors.fill: parent
                    anchors.margins: -6
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: speedMenu.popup(speed, 0, speed.height)
                }
                ShellToolTip {
                    shown: speedArea.containsMouse && !speedMenu.visible
                    text: "Playback speed"
                }
                ShellMenu {
                    id: speedMenu
                    objectName: "speedMenu"
                    // The speeds are fixed: one entry each, in the model's order.
                    ShellMenuItem {
                        objectName: "speed0"
                        implicitWidth: 80
                        text: barModel.speedTitles[0]
                        onTriggered: barModel.chooseSpeed(0)
                    }
                    ShellMenuItem {
                        objectName: "speed1"
                        implicitWidth: 80
                        text: barModel.speedTitles[1]
                        onTriggered: barModel.chooseSpeed(1)
                    }
                    ShellMenuItem {
                        objectName: "speed2"
                        implicitWidth: 80
                        text: barModel.speedTitles[2]
                        onTriggered: barModel.chooseSpeed(2)
                    }
                    ShellMenuItem {
                        objectName: "speed3"
                        implicitWidth: 80
                        text: barModel.speedTitles[3]
                        onTriggered: barModel.chooseSpeed(3)
                    }
                }
            }
        }
    }

    // Space plays and pauses, unless a field takes the key.
    Shortcut {
        sequence: "Space"
        enabled: barModel.available && !bar.fieldHasFocus()
        onActivated: barModel.toggle()
    }

    function fieldHasFocus() {
        const item = bar.Window.activeFocusItem
        return item !== null && item.cursorPosition !== undefined
    }
}
