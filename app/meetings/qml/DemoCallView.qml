import QtQuick
import Lumavert.Ui

// The pretend video call of the meetings tour: a header with the call's title and clock, the
// colleague's tile and the user's, and a bar of call controls that are only pictures. Laid out
// left to right in every language.
Item {
    id: view

    // GuidedMeetingTour.
    property var tour
    readonly property bool persian: !!(tour && tour.language === "fa")
    readonly property real level: tour ? tour.level : 0
    readonly property bool speaking: level > 0.04
    readonly property bool ended: !!(tour && tour.callEnded)

    objectName: "demoCall"
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: Qt.rgba(0.125, 0.13, 0.14, 1)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }

    Column {
        anchors.fill: parent

        Item {
            width: parent.width
            height: 44
            Row {
                x: 18
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Text {
                    objectName: "callTitle"
                    text: view.tour ? view.tour.title : ""
                    textFormat: Text.PlainText
                    font: Typography.sized(13, Font.DemiBold)
                    color: Qt.rgba(1, 1, 1, 0.9)
                }
                Text {
                    text: "·"
                    textFormat: Text.PlainText
                    font: Typography.sized(13, Font.Normal)
                    color: Qt.rgba(1, 1, 1, 0.4)
                }
                Text {
                    text: "meet.google.com/abc-defg-hij"
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Normal)
                    color: Qt.rgba(1, 1, 1, 0.5)
                }
            }
            Text {
                objectName: "callClock"
                anchors.right: parent.right
                anchors.rightMargin: 18
                anchors.verticalCenter: parent.verticalCenter
                text: view.tour ? view.tour.clockText : "0:00"
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Medium)
                color: Qt.rgba(1, 1, 1, 0.6)
            }
        }

        Item {
            id: tiles
            width: parent.width
            height: parent.height - 44 - 70
            readonly property real userWidth: Math.min(220, (width - 28 - 10) / 2)
            Row {
                x: 14
                width: parent.width - 28
                height: parent.height
                spacing: 10
                CallTile {
                    objectName: "colleagueTile"
                    width: parent.width - tiles.userWidth - parent.spacing
                    height: parent.height
                    name: view.tour ? view.tour.speaker : ""
                    large: true
                    speaking: view.speaking
                    level: view.level
                    gone: view.ended
                    leftWord: view.persian ? "رفت" : "left"
                }
                CallTile {
                    objectName: "userTile"
                    width: tiles.userWidth
                    height: parent.height
                    name: view.persian ? "شما" : "You"
                    large: false
                    speaking: false
                    level: 0
                }
            }
        }

        Item {
            width: parent.width
            height: 70
            Row {
                anchors.centerIn: parent
                spacing: 12
                Repeater {
                    model: ["mic.slash.fill", "video.slash.fill", "captions.bubble.fill", "hand.raised.fill"]
                    Rectangle {
                        required property string modelData
                        width: 40
                        height: 40
                        radius: 20
                        color: Qt.rgba(1, 1, 1, 0.25)
                        Icon {
                            anchors.centerIn: parent
                            name: parent.modelData
                            size: 14
                            color: "white"
                        }
                    }
                }
                Rectangle {
                    width: 56
                    height: 40
                    radius: 20
                    color: Qt.rgba(0.92, 0.26, 0.21, 1)
                    Icon {
                        anchors.centerIn: parent
                        name: "phone.down.fill"
                        size: 14
                        color: "white"
                    }
                }
            }
        }
    }
}
