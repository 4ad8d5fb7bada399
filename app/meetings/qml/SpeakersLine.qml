import QtQuick
import Lumavert.Ui

// Who spoke in a finished meeting and how much, with the button that opens the names card.
Row {
    id: line

    // MeetingDetailModel.
    property var detail
    signal nameRequested()

    spacing: 16
    Repeater {
        model: line.detail ? line.detail.speakers : []
        Row {
            required property var modelData
            readonly property var stops: Tokens.aiColors
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 7
                height: 7
                radius: 3.5
                color: parent.stops.length > 0 ? parent.stops[parent.modelData.colorIndex % parent.stops.length] : Tokens.ink3
            }
            Text {
                objectName: "speakerLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: parent.modelData.label
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.DemiBold)
                color: Tokens.ink
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: parent.modelData.share + "%"
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.Normal)
                color: Tokens.ink3
            }
        }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        visible: !!(line.detail && line.detail.namesFound)
        text: "Names found in the conversation"
        textFormat: Text.PlainText
        font: Typography.sized(14, Font.Normal)
        color: Tokens.ink3
    }
    Rectangle {
        objectName: "nameSpeakers"
        anchors.verticalCenter: parent.verticalCenter
        width: nameLabel.implicitWidth + 20
        height: nameLabel.implicitHeight + 6
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(Tokens.primary.r, Tokens.primary.g, Tokens.primary.b, 0.45)
        Accessible.role: Accessible.Button
        Accessible.name: nameLabel.text
        Accessible.onPressAction: line.nameRequested()
        activeFocusOnTab: true
        Keys.onSpacePressed: line.nameRequested()
        Keys.onReturnPressed: line.nameRequested()
        FocusMark {}
        Text {
            id: nameLabel
            anchors.centerIn: parent
            text: line.detail ? line.detail.nameButton : ""
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.DemiBold)
            color: Tokens.primary
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: line.nameRequested()
        }
    }
}
