import QtQuick
import Lumavert.Ui
import Lumavert.App

// A card that looks like a message in another application: its icon and name, then the text,
// plain or as a sent chat bubble.
Rectangle {
    id: card

    property string bundleID
    property string label
    property string text
    property bool bubble: false
    property bool rightToLeft: false
    property bool compact: false
    readonly property real pad: compact ? 9 : 12

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 2 * pad
    radius: 11
    color: IntroStage.cardFill
    border.width: 1
    border.color: IntroStage.cardEdge

    Column {
        id: column
        x: card.pad
        y: card.pad
        width: card.width - 2 * card.pad
        spacing: card.compact ? 4 : 8

        Row {
            spacing: 6
            // The application's icon comes with its own area; until then, its placeholder.
            Rectangle {
                objectName: "appIcon"
                anchors.verticalCenter: parent.verticalCenter
                width: card.compact ? 14 : 18
                height: width
                radius: 4
                color: IntroStage.cardEdge
                Accessible.name: card.label !== "" ? card.label : qsTr("Unknown app")
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: card.label
                textFormat: Text.PlainText
                font: Typography.sized(card.compact ? 10.5 : 12, Font.Medium)
                color: IntroStage.stageMuted
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        Item {
            width: column.width
            height: message.height + (card.bubble ? 12 : 0)

            Rectangle {
                objectName: "bubble"
                visible: card.bubble
                x: card.rightToLeft ? parent.width - width : 0
                width: Math.min(parent.width, message.implicitWidth + 20)
                height: parent.height
                radius: 11
                color: IntroStage.bubbleGreen

                // The tail: a tighter bottom-right corner.
                Rectangle {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    width: 11
                    height: 11
                    radius: 3
                    color: IntroStage.bubbleGreen
                }
            }
            Text {
                id: message
                objectName: "message"
                x: card.bubble ? (card.rightToLeft ? parent.width - width - 10 : 10) : 0
                y: card.bubble ? 6 : 0
                width: card.bubble ? Math.min(parent.width - 20, implicitWidth) : parent.width
                text: card.text
                textFormat: Text.PlainText
                font: Typography.sized(card.compact ? 11.5 : 13, Font.Normal)
                color: card.bubble ? Qt.rgba(0, 0, 0, 0.88) : IntroStage.stageInk
                horizontalAlignment: card.rightToLeft ? Text.AlignRight : Text.AlignLeft
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.ceil(font.pixelSize * 1.25) + 2
                wrapMode: Text.Wrap
            }
        }
    }
}
