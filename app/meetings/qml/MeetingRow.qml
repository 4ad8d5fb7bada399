import QtQuick
import Lumavert.Ui

// One past meeting in the library: its title, when and how long, what it was about or where
// the search matched, and whether its notes are still being written or failed. A click anywhere
// opens it.
Item {
    id: row

    required property string key
    required property string title
    required property string subtitle
    required property string status
    required property string statusText
    signal openRequested()
    // A right click: the row's folder menu.
    signal menuRequested()

    objectName: "meetingRow"
    height: 60
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: row.openRequested()
    activeFocusOnTab: true
    Keys.onSpacePressed: row.openRequested()
    Keys.onReturnPressed: row.openRequested()
    FocusMark {}

    Rectangle {
        anchors.fill: parent
        color: Tokens.surface
        border.width: 0.5
        border.color: Tokens.hairline
        radius: 0
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 0.5
        visible: mouse.containsMouse
        color: Tokens.selection
        opacity: 0.6
    }
    Row {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Item {
            width: 20
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            Icon {
                anchors.centerIn: parent
                name: "person.2"
                size: 14
                color: Tokens.ink2
            }
        }
        Column {
            width: parent.width - 20 - mark.width - chevron.width - 3 * parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "rowTitle"
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                // Its own script's side; a mirrored layout turns Left into right.
                horizontalAlignment: /^[^A-Za-z]*[\u0590-\u08FF]/.test(text) && !LayoutMirroring.enabled
                    ? Text.AlignRight : Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Typography.sized(14, Font.DemiBold)
                color: Tokens.ink
            }
            Text {
                objectName: "rowSubtitle"
                width: parent.width
                text: row.subtitle
                textFormat: Text.PlainText
                // Its own script's side; a mirrored layout turns Left into right.
                horizontalAlignment: /^[^A-Za-z]*[\u0590-\u08FF]/.test(text) && !LayoutMirroring.enabled
                    ? Text.AlignRight : Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink2
            }
        }
        Row {
            id: mark
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            ThinkingDots {
                visible: row.status === "processing"
                anchors.verticalCenter: parent.verticalCenter
            }
            Icon {
                visible: row.status === "failed"
                name: "exclamationmark.circle.fill"
                size: 12
                color: Tokens.warning
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "statusMark"
                visible: row.status !== "ready"
                text: row.status === "failed" ? "Try again" : row.statusText
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: row.status === "failed" ? Tokens.warning : Tokens.ink2
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Icon {
            id: chevron
            objectName: "rowChevron"
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.right"
            // Points along the reading direction.
            mirror: LayoutMirroring.enabled
            size: 11
            color: Tokens.ink3
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: function(event) {
            if (event.button === Qt.RightButton)
                row.menuRequested()
            else
                row.openRequested()
        }
    }
}
